/* SPDX-License-Identifier: MIT */
/* UUDecode through the interpreter: the forms a received text comes in (mail headers, prose
   that starts with "begin", CR LF, backquotes, stripped trailing spaces, bare end lines, lines
   of any length), texts cut off before their end, the texts that hold nothing to decode, the
   output names and files it refuses so that a received text writes only regular files below
   the current directory, and the modes of the files it writes.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
cases = 0
cr = '0d'x
lf = '0a'x
crlf = cr || lf
call loadlibs 'TALVENOR'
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
/* A line with nothing before its line end has no length character: it is the zero-length
   line with its blank stripped in transit, or a line put in between; it carries no bytes. */
call decodes 'the zero-length line stripped to an empty line',,
  lines(lf, 'begin 644 lostblank.bin', '#04)#', '', 'end'), 'lostblank.bin', 'ABC'
call decodes 'the zero-length line stripped to an empty line, CR LF',,
  lines(crlf, 'begin 644 lostblankcrlf.bin', '#04)#', '', 'end'), 'lostblankcrlf.bin', 'ABC'
call decodes 'an empty line between data lines carries no bytes',,
  lines(lf, 'begin 644 between.bin', '#04)#', '', '#04)#', cr, '!00', ' ', 'end'), 'between.bin', 'ABCABCA'
call decodes 'filler characters after the needed ones are ignored',,
  lines(lf, 'begin 644 filler.bin', '!00  ', ' ', 'end'), 'filler.bin', 'A'
call decodes 'an empty file: the zero-length line and end', lines(lf, 'begin 644 empty.bin', ' ', 'end'), 'empty.bin', ''
call decodes 'an empty file as older texts give it: two one-space lines',,
  lines(lf, 'begin 777 older.bin', ' ', ' ', 'end'), 'older.bin', ''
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
/* Lines of any length are one line each: what follows the characters a data line needs is
   read over, however long. */
call decodes 'data lines over 1023 characters with trailing blanks',,
  lines(lf, 'begin 644 blanks.bin', copies('M' || copies('86)C', 15) || copies(' ', 2000) || lf, 10) || ' ', 'end'),,
  'blanks.bin', copies('abc', 150)
call decodes 'data lines over 1023 characters with extra characters',,
  lines(lf, 'begin 644 extra.bin', copies('!00' || copies('!00', 400) || lf, 3) || ' ', 'end'),,
  'extra.bin', 'AAA'
call decodes 'prose that starts with begin is text before the data',,
  lines(lf, 'begin the meeting at noon', 'begin 644', 'begin 8 x', 'begin 644x y', 'begin 644 meeting.bin', '#04)#', ' ', 'end'),,
  'meeting.bin', 'ABC'
call check 'no file is named by the prose', existsize('the meeting at noon') existsize('meeting at noon') existsize('y') existsize('x'), '-1 -1 -1 -1'
call decodes 'a begin line inside a long header line is not one',,
  lines(lf, 'X-Long:' copies('x', 1007) || 'begin 644 inside.bin', '#04)#', ' ', 'begin 644 after.bin', '!00', ' ', 'end'),,
  'after.bin', 'A'
call check 'the begin line inside it was skipped', existsize('inside.bin'), -1
call decodes 'a tab after begin and after the mode is a blank',,
  lines(lf, 'begin' || '09'x || '644' || '09'x || 'tab.bin', '#04)#', ' ', 'end'), 'tab.bin', 'ABC'
call decodes 'trailing blanks after the name are not part of it',,
  lines(crlf, 'begin 644 trail.bin  ' || '09'x, '#04)#', ' ', 'end'), 'trail.bin', 'ABC'
call decodes 'data with CR LF and a full line',,
  lines(crlf, 'begin 644 crlf45.bin', 'M' || copies('X^/C', 15), ' ', 'end'), 'crlf45.bin', copies('E3'x, 45)

/* Modes: a new file gets the begin line's permission bits as the umask allows, never set-id
   or sticky bits; an existing file is written over in place (a hard link to it sees the new
   content) and takes the same bits. */
call decodes 'mode 600', lines(lf, 'begin 600 m600.bin', '!00', ' ', 'end'), 'm600.bin', 'A'
call check 'mode 600: file mode', filemode('m600.bin'), createdmode('600')
call decodes 'mode 777', lines(lf, 'begin 777 m777.bin', '!00', ' ', 'end'), 'm777.bin', 'A'
call check 'mode 777: file mode', filemode('m777.bin'), createdmode('777')
call decodes 'mode 4755: no set-id bit', lines(lf, 'begin 4755 m4755.bin', '!00', ' ', 'end'), 'm4755.bin', 'A'
call check 'mode 4755: file mode', filemode('m4755.bin'), createdmode('755')
call decodes 'mode 1777: no sticky bit', lines(lf, 'begin 1777 m1777.bin', '!00', ' ', 'end'), 'm1777.bin', 'A'
call check 'mode 1777: file mode', filemode('m1777.bin'), createdmode('777')
call decodes 'mode 0', lines(lf, 'begin 0 m0.bin', '!00', ' ', 'end'), 'm0.bin', 'A'
call check 'mode 0: file mode', filemode('m0.bin'), '000'
call writefile 'existing.bin', 'an older and longer file'
address system 'chmod 600 existing.bin && ln existing.bin existing-link.bin'
call decodes 'an existing output file is written over',,
  lines(lf, 'begin 640 existing.bin', '!00', ' ', 'end'), 'existing.bin', 'A'
call check 'it takes the begin line''s mode', filemode('existing.bin'), createdmode('640')
call check 'in place: its hard link sees the new content', readfile('existing-link.bin'), 'A'

/* Texts cut off before their zero-length line and end line: "1", and the bytes that arrived
   stay in the output. */
call short 'data lines end with the file', 'begin 644 noend.bin' || lf || '#04)#' || lf, 'noend.bin', 'ABC'
call short 'the last data line has no line end',,
  'begin 644 nolf.bin' || lf || '#04)#' || lf || '!00', 'nolf.bin', 'ABCA'
call short 'nothing after the begin line', 'begin 644 nothing.bin' || lf, 'nothing.bin', ''

/* Texts that hold nothing to decode: "1", and no file appears. */
call fails 'no begin line', lines(lf, 'hello', 'world')
call fails 'an empty text', ''
call fails 'Begin in capitals is not a begin line', lines(lf, 'Begin 644 caps.bin', '#04)#', ' ', 'end')
call fails 'begin without a blank is not a begin line', lines(lf, 'begin644 glued.bin', '#04)#', ' ', 'end')
call fails 'a begin line not at the start of its line', lines(lf, ' begin 644 indented.bin', '#04)#', ' ', 'end')
call check 'nothing created for them', existsize('caps.bin') existsize('glued.bin') existsize('indented.bin'), '-1 -1 -1'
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
call refused 'a CR inside the name', 'cr' || cr || 'inside.bin', 'cr' || cr || 'inside.bin'
call refused 'a component of 256 bytes', copies('c', 256), ''
call refused 'a name ending in /', 'sub/', ''
call decodes 'a component of 255 bytes', lines(lf, 'begin 644' copies('c', 255), '!00', ' ', 'end'), copies('c', 255), 'A'

/* Links, folders and FIFOs where the output would go: "1", and nothing is written through
   them or blocks on them. These texts are decoded in jail/, beside the folder elsewhere/. */
address system 'mkdir -p elsewhere jail/sub/dir && echo kept > elsewhere/target && cd jail &&',
  'ln -s ../elsewhere link && ln -s ../elsewhere/target victim &&',
  'ln -s ../elsewhere/new dangling && mkfifo pipe && ln -s dir sub/inner'
call directory 'jail'
call refused 'through a link to a folder elsewhere', 'link/evil', '../elsewhere/evil'
call refused 'a link to a file elsewhere', 'victim', ''
call check 'that file elsewhere is kept', readfile('../elsewhere/target'), 'kept' || lf
call refused 'a link to nothing yet', 'dangling', '../elsewhere/new'
call refused 'a link that stays inside', 'sub/inner/x', 'sub/dir/x'
call refused 'a folder', 'sub/dir', ''
call refused 'a FIFO without a reader', 'pipe', ''
call directory scratch

/* The longest accepted name is 259 characters. */
address system 'mkdir -p' copies('d/', 127)
name259 = copies('d/', 127) || 'xyzab'
name260 = copies('d/', 127) || 'xyzabc'
call check 'name lengths', length(name259) length(name260), '259 260'
call decodes 'a name of 259 characters', lines(lf, 'begin 644' name259, '#04)#', ' ', 'end'), name259, 'ABC'
call refused 'a name of 260 characters', name260, name260
/* A begin line longer than the line buffer keeps: the buffer ends inside the name, after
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

/* short(label, text, output name, bytes): UUDecode gives "1" and keeps exactly the bytes. */
short: procedure expose cases
  parse arg label, text, output, bytes
  call fails label, text
  call check label': bytes kept', existsize(output) readfile(output), length(bytes) bytes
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
