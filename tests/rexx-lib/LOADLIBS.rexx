/* SPDX-License-Identifier: MIT */
/* loadlibs(module [, module ...]): makes every function of each named library callable, the
   way a user does it: registers the library's load function by the interpreter's own means
   and calls it. Modules: BRIMA, TALVENOR, LUMAREX (any case). The registrations belong to the
   interpreter, so they hold in the calling program after this routine returns. Returns ''. */
do i = 1 to arg()
  module = translate(arg(i))
  select
    when module == 'BRIMA' then loader = 'SysLoadCMPFuncs'
    when module == 'TALVENOR' then loader = 'SysLoadUUFuncs'
    when module == 'LUMAREX' then loader = 'LUMARExLoadFuncs'
    otherwise do
      say 'loadlibs: no library' arg(i)
      exit 1
    end
  end
  call RxFuncAdd loader, module, loader
  interpret 'call' loader
end
return ''
