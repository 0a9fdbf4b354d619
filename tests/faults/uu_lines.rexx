/* SPDX-License-Identifier: MIT */
/* UUDecode on uuencoded text that no encoder of ours wrote: data lines of 0, 1, 1023, 1024
   and 100,000 characters, the bytes 0 and 255 inside lines, begin lines too long to hold a
   name, and data that stops without its zero-length line or its end line. Each text is also
   decoded here, by the reading rules: a line is read up to its line feed, whatever its length;
   every character counts as (c - 32) AND 63; the first gives the byte count, the data
   characters run to the first CR or LF, and a missing one counts as 0; a line with nothing
   before its line end has no count and is read over; decoding stops at a count of 0 or at an
   end line, and a text that ends before either is short ("1", with the bytes decoded up to
   there). UUDecode must give the very same bytes and result. Then UUEncode and UUDecode carry
   every byte value, 0 and 255 among them, through unchanged.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'TALVENOR'

lf = '0a'x
cr = '0d'x
buffer_chars = 1023                      /* what the reader keeps of a line: 1023 characters */
full = 'M' || copies('86)C', 15)           /* 45 bytes: "8" "6" ")" "C" give "abc"... */

/* Data characters of every value, the two extremes among them, in a fixed order. */
mixed = ''
do i = 0 to 299
  mixed = mixed || d2c((i * 53 + 7) // 256)
end
mixed = mixed || '00FF00FF'x

/* name | data lines (each ends with a line feed unless said otherwise) */
cases.0 = 0
call addcase 'empty-line', lf || full || lf || ' ' || lf || 'end' || lf
call addcase 'one-char', '!' || lf || '#' || lf || ' ' || lf
call addcase 'line-1023', 'M' || left(copies(mixed, 4), buffer_chars - 1) || lf || ' ' || lf
call addcase 'line-1024', 'M' || left(copies(mixed, 4), buffer_chars) || lf || ' ' || lf
call addcase 'line-1023-then-lf', left(full || copies('X', 1023), buffer_chars) || lf || ' ' || lf
call addcase 'line-100000', 'M' || left(copies(mixed, 340), 99999) || lf || full || lf
call addcase 'bytes-0-and-255', '%' || '00FF00FF00FF00'x || lf || 'M' || copies('FF'x, 60) || lf ,
             || '#' || '000000FF'x || cr || lf || ' ' || lf
call addcase 'length-char-0', '00'x || 'abc' || lf || full || lf
call addcase 'length-char-255', 'FF'x || left(mixed, 20) || lf || ' ' || lf
call addcase 'missing-end', full || lf || full || lf
call addcase 'missing-end-no-lf', full || lf || left(full, 31)
call addcase 'nothing-after-begin', ''

tried = 0
do c = 1 to cases.0
  parse var cases.c name '|' body
  text = 'Subject: a file' || lf || lf || 'begin 644' name'.bin' || lf || body
  call writefile name'.uu', text
  expected = modeldecode(text)
  r = UUDecode(name'.uu')
  tried = tried + 1
  call check name 'result as the reading rules give it', r, model_result
  call check name 'bytes as the reading rules give them', c2x(readfile(name'.bin')), c2x(expected)
end

/* Names at the limit of 259 characters, and begin lines longer than the line buffer keeps,
   whose name cannot be read whole: nothing is decoded from those. Blanks after the name do
   not count. */
call mkdirs 'd'
name259 = 'd/' || copies('./', 128) || 'z'
call writefile 'name259.uu', 'begin 644' name259 || lf || full || lf || ' ' || lf
call check 'name of 259 characters', UUDecode('name259.uu'), '0'
call check 'name of 259 characters: file', length(readfile('d/z')), 45
call writefile 'name260.uu', 'begin 644' name259'z' || lf || full || lf || ' ' || lf
call check 'name of 260 characters', UUDecode('name260.uu'), '1'
tried = tried + 2
do n = buffer_chars - 10 to buffer_chars + 10 by 10
  name = copies('n', n - length('begin 644 '))
  call writefile 'longbegin.uu', 'begin 644' name || lf || full || lf || ' ' || lf
  call check 'begin line of' n 'characters', UUDecode('longbegin.uu'), '1'
  tried = tried + 1
end
call writefile 'hugebegin.uu', 'begin 644 ' || copies('h', 100000) || lf || full || lf
call check 'begin line of 100,000 characters', UUDecode('hugebegin.uu'), '1'
call writefile 'blankbegin.uu', 'begin 644 blanked.bin' || copies(' ', 5000) || '09'x || '0d0a'x || full || lf || ' ' || lf
call check 'begin line of 5,000 trailing blanks', UUDecode('blankbegin.uu'), '0'
call check 'begin line of 5,000 trailing blanks: file', length(readfile('blanked.bin')), 45
call writefile 'nobegin.uu', copies('x', 100000) || lf || full || lf
call check 'no begin line', UUDecode('nobegin.uu'), '1'
tried = tried + 3

/* Every byte value out and back, as one line and as many. */
all = xrange('00'x, 'FF'x)
do k = 1 to 3
  data = copies(all, k * k)
  call writefile 'all.bin', data
  call check 'encode every byte value x' k*k, UUEncode('all.bin', 'all-back.bin', 'all.uu'), '0'
  call check 'decode every byte value x' k*k, UUDecode('all.uu'), '0'
  call check 'every byte value x' k*k 'restored', readfile('all-back.bin') == data, 1
  tried = tried + 1
end
say 'uuencoded text: cases tried' tried

exit testsdone()

mkdirs: procedure
  address system 'mkdir -p' arg(1)
  return

addcase: procedure expose cases.
  parse arg name, body
  n = cases.0 + 1
  cases.n = name'|'body
  cases.0 = n
  return

/* The bytes a text decodes to by the reading rules (see the top of this file); model_result
   is set to the result UUDecode must give. The begin lines here are "begin 644 NAME". */
modeldecode: procedure expose lf cr model_result
  parse arg text
  out = ''
  started = 0
  at = 1
  model_result = '1'
  do while at <= length(text)
    stop = pos(lf, text, at)
    if stop = 0 then stop = length(text)
    piece = substr(text, at, stop - at + 1)
    at = stop + 1
    if \started then do
      started = left(piece, 10) == 'begin 644 '
      iterate
    end
    if strip(strip(piece, 'T', lf), 'T', cr) == '' then iterate
    count = value6(left(piece, 1))
    if strip(strip(piece, 'T', lf), 'T', cr) == 'end' | count = 0 then do
      model_result = '0'
      leave
    end
    chars = substr(piece, 2)
    cut = verify(chars, cr || lf, 'M')
    if cut > 0 then chars = left(chars, cut - 1)
    chars = left(chars, 4 * ((count + 2) % 3), ' ')
    bytes = ''
    do g = 1 to length(chars) by 4
      a = value6(substr(chars, g, 1)); b = value6(substr(chars, g + 1, 1))
      c = value6(substr(chars, g + 2, 1)); d = value6(substr(chars, g + 3, 1))
      bytes = bytes || d2c((a * 4 + b % 16) // 256) || d2c((b * 16 + c % 4) // 256) ,
                    || d2c((c * 64 + d) // 256)
    end
    out = out || left(bytes, count)
  end
  return out

value6: procedure
  return (c2d(arg(1)) + 32) // 64
