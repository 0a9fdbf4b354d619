/* SPDX-License-Identifier: MIT */
/* UUEncode's whole text for small inputs, byte for byte, and UUDecode of each text restoring
   the input: the begin line with the source's own permission bits, 45-byte lines, no filler
   characters, spaces (never backquotes) for zero values, the one-space line and "end"; an
   empty source has no data line at all. The text and the restored file get the source's and
   the begin line's mode as the umask allows.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
cases = 0
lf = '0a'x
call loadlibs 'TALVENOR'

hundred = xrange('00'x, '63'x)               /* the bytes 0 to 99 */
/* Their lines, as Python's binascii.b2a_uu writes them without its two filler characters. */
line45  = 'M  $" P0%!@<("0H+# T.#Q 1$A,4%187&!D:&QP=''A\@(2(C)"4F)R@I*BLL'
line90  = 'M+2XO,#$R,S0U-C<X.3H[/#T^/T!!0D-$149''2$E*2TQ-3D]045)35%565UA9'
line100 = '*6EM<75Y?8&%B8P'

/* label, input, the data lines that must follow the begin line */
call exact 'one byte 0x41', 'A', '!00'
call exact 'two bytes 0x41 0x42', 'AB', '"04('
call exact 'three bytes give exactly four characters', 'ABC', '#04)#'
call exact 'zero values are spaces, not backquotes', '000000'x, '#    '
call exact 'one zero byte is two spaces, no filler', '00'x, '!  '
call exact 'high bytes', 'FFFEFD'x, '#__[]'
call exact 'exactly 45 bytes: no empty data line after the M line', left(hundred, 45), line45
call exact 'empty input: only the zero-length line and end', ''
call exact '100 bytes: two M lines of 61 characters, then 15', hundred, line45, line90, line100
call exact '90 bytes: two M lines and nothing between them and the one-space line',,
           left(hundred, 90), line45, line90

/* The remote name goes into the begin line exactly as given. */
call writefile 'named.in', 'ABC'
address system 'chmod 604 named.in'
call check 'remote name with spaces and a folder', UUEncode('named.in', 'some dir/my file.txt', 'named.uu'), '0'
call check 'begin line carries the mode and the remote name', linein('named.uu'), 'begin 604 some dir/my file.txt'
call stream 'named.uu', 'c', 'close'

exit testsdone()

/* exact(label, input, line, ...): encodes input from a source with a mode of its own and
   compares the whole text, then decodes it and compares the restored bytes and mode. */
exact: procedure expose lf cases
  parse arg label, input
  cases = cases + 1
  n = cases
  source = 'exact' || n || '.in'
  text = 'exact' || n || '.uu'
  remote = 'restored' n || '.bin'             /* a name with a space */
  modes = '644 600 755 640 444 700 604 400 750 664'
  mode = word(modes, (n - 1) // words(modes) + 1)
  call writefile source, input
  address system 'chmod' mode source
  call check label': result', UUEncode(source, remote, text), '0'
  expected = 'begin' mode remote || lf
  do i = 3 to arg()
    expected = expected || arg(i) || lf
  end
  expected = expected || ' ' || lf || 'end' || lf
  call check label': whole text', readfile(text), expected
  call check label': the text has the source''s mode', filemode(text), createdmode(mode)
  call check label': UUDecode result', UUDecode(text), '0'
  call check label': restored size', existsize(remote), length(input)
  call check label': restored bytes', readfile(remote), input
  call check label': restored mode', filemode(remote), createdmode(mode)
  return
