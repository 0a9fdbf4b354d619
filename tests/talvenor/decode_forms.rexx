/* UUDecode through the interpreter: the forms a received text comes in (mail headers, CR LF,
   backquotes, stripped trailing spaces, missing or bare end lines, lines longer than the line
   buffer), the texts that hold nothing to decode, and the output names it refuses so that a
   received text writes only below the current directory.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
cases = 0
cr = '0d'x
lf = '0a'x
crlf = cr || lf
call RxFuncAdd 'SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs'
call SysLoadUUFuncs
address system 'mkdir -p sub/dir a..b'

/* decodes(label, text, output name, restored bytes) */
call decodes 'mail headers before the begin line',,
  lines(lf, 'From: someone@example.com', 'Subject: begin here', 'begin', '', 'begin 644 mailed.bin', '#04)#', ' ', 'end'),,
  'mailed.bin', 'ABC'
call decodes 'mode 644, a name with spaces, CR LF line ends',,
  lines(crlf, 'begin 644 my file.txt', '#04)#', ' ', 'end'), 'my file.txt', 'ABC'
call check 'no carriage return kept in the name', existsize('my file.txt' || cr), -1
call decodes 'backquotes stand for zero values',,
  lines(lf, 'begin 644 quotes.bin', '#````', '"````', '`', 'end'), 'quotes.bin', copies('00'x, 5)
call decodes 'trailing spaces stripped in transit count as zero values',,
  lines(lf, 'begin 644 stripped.bin', '#04(', 'M', ' ', 'end'), 'stripped.bin', 'AB' || copies('00'x, 46)
call decodes 'filler characters after the needed ones are ignored',,
  lines(lf, 'begin 644 filler.bin', '!00  ', ' ', 'end'), 'filler.bin', 'A'
call decodes 'text ends without the zero-length line',,
  'begin 644 noend.bin' || lf || '#04)#' || lf, 'noend.bin', 'ABC'
call decodes 'end line without a line end',,
  'begin 644 bare.bin' || lf || '#04)#' || lf || 'end', 'bare.bin', 'ABC'
call decodes 'end line right after the data is not decoded as data',,
  lines(lf, 'begin 644 endlf.bin', '#04)#', 'end'), 'endlf.bin', 'ABC'
call decodes 'end line with CR LF right after the data',,
  lines(crlf, 'begin 644 endcrlf.bin', '#04)#', 'end'), 'endcrlf.bin', 'ABC'
call decodes 'nothing after the zero-length line is read',,
  lines(lf, 'begin 644 after.bin', '#04)#', ' ', '#04)#', 'end', 'begin 644 second.bin', '#04)#', ' ', 'end'),,
  'after.bin', 'ABC'
call check 'a second begin line is not used', existsize('second.bin'), -1
call decodes 'several spaces around the mode',,
  lines(lf, 'begin   644   spaced.bin', '#04)#', ' ', 'end'), 'spaced.bin', 'ABC'
call decodes 'a relative name with subdirectories',,
  lines(lf, 'begin 600 sub/dir/nested.bin', '#04)#', ' ', 'end'), 'sub/dir/nested.bin', 'ABC'
call decodes 'a name starting with ./',,
  lines(lf, 'begin 644 ./dotted.bin', '#04)#', ' ', 'end'), 'dotted.bin', 'ABC'
call decodes 'names that only look like climbing out',,
  lines(lf, 'begin 644 a..b/..hidden', '#04)#', ' ', 'end'), 'a..b/..hidden', 'ABC'
call decodes 'a header line longer than the line buffer',,
  lines(lf, 'X-Long:' copies('x', 5000), 'begin 644 longheader.bin', '#04)#', ' ', 'end'),,
  'longheader.bin', 'ABC'
/* A data line of 1027 characters comes as a piece of 1023 and a piece of 4, each a line. */
call decodes 'a data line longer than the line buffer is read in pieces',,
  lines(lf, 'begin 644 pieces.bin', '!00' || copies(' ', 1020) || '!00', ' ', 'end'),,
  'pieces.bin', 'AA'
call decodes 'data with CR LF and a full line',,
  lines(crlf, 'begin 644 crlf45.bin', 'M' || copies('X^/C', 15), ' ', 'end'), 'crlf45.bin', copies('E3'x, 45)
call decodes 'an existing output file is replaced',,
  lines(lf, 'begin 644 mailed.bin', '!00', ' ', 'end'), 'mailed.bin', 'A'

/* Texts that hold nothing to decode: "1", and no file appears. */
call fails 'no begin line', lines(lf, 'hello', 'world')
call fails 'an empty text', ''
call fails 'Begin in capitals is not a begin line', lines(lf, 'Begin 644 caps.bin', '#04)#', ' ', 'end')
call fails 'begin without a space is not a begin line', lines(lf, 'begin' || '09'x || '644 tab.bin', '#04)#', ' ', 'end')
call check 'nothing created for them', existsize('caps.bin') existsize('tab.bin'), '-1 -1'
call check 'missing source', UUDecode('missing.uu'), '1'
call fails 'output in a folder that does not exist', lines(lf, 'begin 644 no/such/dir.bin', '#04)#', ' ', 'end')

/* Output names from the begin line that are refused: "1", nothing written anywhere. */
call refused 'absolute name', scratch'/absolute.bin', scratch'/absolute.bin'
call refused 'parent folder', '../parent.bin', '../parent.bin'
call refused 'parent component inside', 'sub/../inside.bin', 'inside.bin'
call refused 'climbing out through subfolders', 'sub/dir/../../../climb.bin', '../climb.bin'
call refused 'the parent folder itself', '..', ''
call refused 'a name ending in ..', 'sub/..', ''
call refused 'empty name', '', ''
call refused 'a name of spaces only', '   ', ''
refused_text = lines(lf, 'begin 644', '#04)#', ' ', 'end')
call writefile 'nomode.uu', refused_text
call check 'no name after the mode: result', UUDecode('nomode.uu'), '1'

/* The longest accepted name is 259 characters. */
address system 'mkdir -p' copies('d/', 127)
name259 = copies('d/', 127) || 'xyzab'
name260 = copies('d/', 127) || 'xyzabc'
call check 'name lengths', length(name259) length(name260), '259 260'
call decodes 'a name of 259 characters', lines(lf, 'begin 644' name259, '#04)#', ' ', 'end'), name259, 'ABC'
call refused 'a name of 260 characters', name260, name260
/* A begin line longer than the line buffer: its first piece ends inside the name, after
   "d/.../xy"; that cut name is not used. */
cut = 'begin' || copies(' ', 758) || '644' name259
call check 'the cut falls after d/.../xy', right(left(cut, 1023), 4), 'd/xy'
call fails 'a begin line longer than the line buffer', lines(lf, cut, '#04)#', ' ', 'end')
call check 'no file under the cut name', existsize(copies('d/', 127) || 'xy'), -1

/* The source named in its own begin line is not truncated. */
self = lines(lf, 'begin 644 self.uu', '#04)#', ' ', 'end')
call writefile 'self.uu', self
call check 'source named in its begin line', UUDecode('self.uu'), '1'
call check 'that source is left whole', readfile('self.uu'), self

exit testsdone()

/* lines(separator, line, ...): the lines, each followed by the separator. */
lines: procedure
  text = ''
  do i = 2 to arg()
    text = text || arg(i) || arg(1)
  end
  return text

/* decodes(label, text, output name, bytes): UUDecode gives "0" and writes exactly the bytes. */
decodes: procedure expose cases
  parse arg label, text, output, bytes
  cases = cases + 1
  source = 'case' || cases || '.uu'
  call writefile source, text
  call check label': result', UUDecode(source), '0'
  call check label': size', existsize(output), length(bytes)
  call check label': bytes', readfile(output), bytes
  return

/* fails(label, text): UUDecode gives "1". */
fails: procedure expose cases
  parse arg label, text
  cases = cases + 1
  source = 'case' || cases || '.uu'
  call writefile source, text
  call check label': result', UUDecode(source), '1'
  return

/* refused(label, name, path): a begin line naming name gives "1" and nothing at path. */
refused: procedure expose cases lf
  parse arg label, name, path
  call fails label, lines(lf, 'begin 644' name, '#04)#', ' ', 'end')
  if path \== '' then call check label': nothing written', existsize(path), -1
  return
