/* SPDX-License-Identifier: MIT */
/* A fault injector, preloaded into a program under test: it fails the Nth system call of one
 * kind that touches a file of the job, as a failing disk or a full one would.
 *
 *   FAULT_CALL    read | write | fsync | close | rename | link | fchown
 *                 (read also counts readv/pread64/preadv, write writev/pwrite64/pwritev,
 *                 fsync fdatasync, rename renameat/renameat2, link linkat)
 *   FAULT_AT      N: the Nth such call fails; 0: nothing fails, the calls are only counted
 *   FAULT_ERRNO   EIO (the default) or ENOSPC
 *   FAULT_SCOPE   a folder: only calls on files below it count (a descriptor by the name the
 *                 kernel gives it, a rename or link by either name), so the interpreter,
 *                 the loader and the terminal are never failed
 *   FAULT_REPORT  a file that gets "COUNT INJECTED" when the program exits: the calls that
 *                 counted, and 1 when the Nth was failed
 *   FAULT_TRACE   when set, each call that counts is told on standard error (its number, the
 *                 call, its descriptor, its result), to find out which one a run failed
 *   FAULT_NO_RENAME_FLAGS  when set, renameat2 with flags answers EINVAL, as on a file system
 *                 without them, so that a program's other way (link, say) is the one taken
 *
 * Calls inside the C library (stdio's reads and writes of a FILE, say) do not pass through a
 * preloaded symbol, so the calls are caught where they enter the kernel: a seccomp filter
 * traps every call of the chosen kind into a SIGSYS handler, which counts it, and either
 * answers the error or makes the call itself, marked in its unused sixth argument so that the
 * filter lets it through. A failed close still closes, as Linux does. x86_64 only. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#if !defined(__x86_64__)
#error "the fault injector reads x86_64 registers"
#endif

/* The sixth argument of the injector's own calls; no call of these kinds takes six. */
#define PASS_MARK 0x5EC0FA17u

enum { MAX_CALLS = 8 };

static int chosen[MAX_CALLS];
static int chosen_count;
static long fail_at;
static int fail_errno = EIO;
static char scope[4096];
static size_t scope_length;
static char report[4096];
static volatile long counted;
static volatile int injected;
static volatile int disarmed;
static int tracing;
static int no_rename_flags;
static int renameat2_chosen;

/* True when path names the scope folder or something below it. */
static int InScope(const char* path) {
    if (strncmp(path, scope, scope_length) != 0) return 0;
    return path[scope_length] == '\0' || path[scope_length] == '/';
}

static int DescriptorInScope(int fd) {
    char link[64], target[4096];
    if (fd < 0) return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    return InScope(target);
}

/* A name as the call gives it, made absolute against the folder it is relative to. (Descriptor
 * arguments are ints: the kernel reads the low half of their registers.) */
static int NameInScope(int dir_fd, const char* name) {
    char full[8192];
    if (name == NULL) return 0;
    if (name[0] == '/') return InScope(name);
    if (dir_fd == AT_FDCWD) {
        if (getcwd(full, sizeof full) == NULL) return 0;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dir_fd);
        const ssize_t n = readlink(link, full, 4096);
        if (n <= 0) return 0;
        full[n] = '\0';
    }
    const size_t used = strlen(full);
    snprintf(full + used, sizeof full - used, "/%s", name);
    return InScope(full);
}

static int CallInScope(long nr, const greg_t* r) {
    switch (nr) {
        case SYS_rename:
        case SYS_link:
            return NameInScope(AT_FDCWD, (const char*)r[REG_RDI]) ||
                   NameInScope(AT_FDCWD, (const char*)r[REG_RSI]);
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_linkat:
            return NameInScope((int)r[REG_RDI], (const char*)r[REG_RSI]) ||
                   NameInScope((int)r[REG_RDX], (const char*)r[REG_R10]);
        default: return DescriptorInScope((int)r[REG_RDI]);
    }
}

static void OnTrap(int sig, siginfo_t* info, void* context) {
    (void)sig;
    const int saved_errno = errno;
    greg_t* r = ((ucontext_t*)context)->uc_mcontext.gregs;
    const long nr = info->si_syscall;
    if (nr == SYS_renameat2 && no_rename_flags && (unsigned)r[REG_R8] != 0) {
        r[REG_RAX] = -EINVAL;
        return;
    }
    int fail = 0;
    long n = 0;
    const int chosen_call = nr != SYS_renameat2 || renameat2_chosen;
    if (!disarmed && chosen_call && CallInScope(nr, r)) {
        n = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
        if (n == fail_at) {
            fail = 1;
            injected = 1;
        }
    }
    long result;
    if (fail && nr != SYS_close) {
        result = -fail_errno;
    } else {
        result =
            syscall(nr, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], (long)PASS_MARK);
        if (result == -1) result = -errno;
        if (fail) result = -fail_errno;
    }
    r[REG_RAX] = result;
    if (tracing && n > 0) {
        char line[128];
        const int size =
            snprintf(line, sizeof line, "fault injector: call %ld: syscall %ld (%ld) = %ld\n", n,
                     nr, (long)r[REG_RDI], result);
        syscall(SYS_write, 2L, line, (long)size, 0L, 0L, (long)PASS_MARK);
    }
    errno = saved_errno;
}

struct Kind {
    const char* name;
    int calls[MAX_CALLS];
};

static const struct Kind KINDS[] = {
    /* preadv2 and pwritev2 are left out: they take six arguments, leaving none for the mark. */
    {"read", {SYS_read, SYS_readv, SYS_pread64, SYS_preadv, -1}},
    {"write", {SYS_write, SYS_writev, SYS_pwrite64, SYS_pwritev, -1}},
    {"fsync", {SYS_fsync, SYS_fdatasync, -1}},
    {"close", {SYS_close, -1}},
    {"rename", {SYS_rename, SYS_renameat, SYS_renameat2, -1}},
    {"link", {SYS_link, SYS_linkat, -1}},
    {"fchown", {SYS_fchown, -1}},
};

static void Die(const char* what) {
    fprintf(stderr, "fault injector: %s\n", what);
    _exit(125);
}

/* Traps the chosen calls unless their sixth argument is the mark. */
static void InstallFilter(void) {
    struct sock_filter code[64];
    int n = 0;
    code[n++] =
        (struct sock_filter)BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch));
    code[n++] = (struct sock_filter)BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0);
    code[n++] = (struct sock_filter)BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    code[n++] =
        (struct sock_filter)BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr));
    /* One test per chosen call: on a match go to the mark test, which follows the list. */
    for (int i = 0; i < chosen_count; ++i) {
        code[n] = (struct sock_filter)BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (unsigned)chosen[i],
                                               (unsigned char)(chosen_count - i), 0);
        ++n;
    }
    code[n++] = (struct sock_filter)BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    code[n++] = (struct sock_filter)BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                             offsetof(struct seccomp_data, args[5]));
    code[n++] = (struct sock_filter)BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PASS_MARK, 0, 1);
    code[n++] = (struct sock_filter)BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    code[n++] = (struct sock_filter)BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP);
    struct sock_fprog program = {(unsigned short)n, code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Die("no_new_privs refused");
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) Die("seccomp refused");
}

__attribute__((constructor)) static void Arm(void) {
    const char* call = getenv("FAULT_CALL");
    if (call == NULL || *call == '\0') return;
    for (size_t k = 0; k < sizeof KINDS / sizeof KINDS[0]; ++k) {
        if (strcmp(KINDS[k].name, call) != 0) continue;
        for (int i = 0; KINDS[k].calls[i] >= 0; ++i) chosen[chosen_count++] = KINDS[k].calls[i];
    }
    if (chosen_count == 0) Die("unknown FAULT_CALL");
    for (int i = 0; i < chosen_count; ++i) renameat2_chosen |= chosen[i] == SYS_renameat2;
    no_rename_flags = getenv("FAULT_NO_RENAME_FLAGS") != NULL;
    if (no_rename_flags && !renameat2_chosen) chosen[chosen_count++] = SYS_renameat2;
    const char* at = getenv("FAULT_AT");
    fail_at = at != NULL ? atol(at) : 0;
    const char* error = getenv("FAULT_ERRNO");
    if (error != NULL && strcmp(error, "ENOSPC") == 0) fail_errno = ENOSPC;
    const char* folder = getenv("FAULT_SCOPE");
    if (folder == NULL || realpath(folder, scope) == NULL) Die("FAULT_SCOPE is not a folder");
    scope_length = strlen(scope);
    const char* out = getenv("FAULT_REPORT");
    if (out != NULL) snprintf(report, sizeof report, "%s", out);
    tracing = getenv("FAULT_TRACE") != NULL;

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = OnTrap;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSYS, &action, NULL) != 0) Die("no SIGSYS handler");
    InstallFilter();
}

__attribute__((destructor)) static void Report(void) {
    if (chosen_count == 0) return;
    disarmed = 1;
    if (report[0] == '\0') return;
    const int fd = open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char text[64];
    const int n = snprintf(text, sizeof text, "%ld %d\n", counted, injected);
    syscall(SYS_write, fd, text, (long)n, 0L, 0L, (long)PASS_MARK);
    syscall(SYS_close, fd, 0L, 0L, 0L, 0L, (long)PASS_MARK);
}
