#include "thumbnails/c_DecoderSandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#if !defined(__x86_64__)
#error "The decoder's system-call filter is written for x86-64"
#endif

namespace AppCore
{

namespace
{

// System calls of the x32 ABI carry this bit in their numbers; a filter written for x86-64
// numbers would misread them.
constexpr uint32_t kX32SyscallBit = 0x40000000;
constexpr uint32_t kKill = SECCOMP_RET_KILL_PROCESS;
constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
// Namespaces a clone could enter: none is needed, and each is kernel code reached for no reason.
constexpr uint32_t kNewNamespaces =
    CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;

// A test on one 32-bit half of an argument: (half & mask) == value, or != value when unequal.
struct ArgTest
{
    int arg = 0;
    bool high = false;
    uint32_t mask = ~0u;
    uint32_t value = 0;
    bool unequal = false;
};

ArgTest LowIs(int arg, uint32_t value) { return {arg, false, ~0u, value, false}; }
ArgTest LowIsNot(int arg, uint32_t value) { return {arg, false, ~0u, value, true}; }
ArgTest LowHasNone(int arg, uint32_t bits) { return {arg, false, bits, 0, false}; }
ArgTest LowMasked(int arg, uint32_t mask, uint32_t value) { return {arg, false, mask, value, false}; }
ArgTest HighIsZero(int arg) { return {arg, true, ~0u, 0, false}; }

// A system call allowed when every test holds. Rules for one call are alternatives: a call that
// no rule allows kills the process.
struct Rule
{
    long nr;
    std::vector<ArgTest> tests;
    uint32_t action = kAllow;
};

constexpr uint32_t ArgOffset(int arg, bool high)
{
    return uint32_t(offsetof(seccomp_data, args) + 8 * arg + (high ? 4 : 0));  // little-endian halves
}

void Emit(std::vector<sock_filter>& code, const Rule& rule)
{
    // Per test: load the half, mask it, compare; a failed comparison jumps past the rule's return,
    // to the next rule. Offsets are patched once the body's length is known.
    std::vector<sock_filter> body;
    std::vector<size_t> compare;
    for (const ArgTest& t : rule.tests)
    {
        body.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgOffset(t.arg, t.high)));
        if (t.mask != ~0u) body.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, t.mask));
        compare.push_back(body.size());
        body.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, t.value, 0, 0));
    }
    const size_t n = body.size();
    for (size_t k = 0; k < compare.size(); k++)
    {
        uint8_t toNext = uint8_t(n - compare[k]);
        if (rule.tests[k].unequal)
            body[compare[k]].jt = toNext;
        else
            body[compare[k]].jf = toNext;
    }
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(rule.nr), 0, uint8_t(n + 1)));
    code.insert(code.end(), body.begin(), body.end());
    code.push_back(BPF_STMT(BPF_RET | BPF_K, rule.action));
}

bool Install(std::initializer_list<const std::vector<Rule>*> ruleSets)
{
    std::vector<sock_filter> code = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, kKill),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kX32SyscallBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kKill),
    };
    for (const std::vector<Rule>* rules : ruleSets)
        for (const Rule& rule : *rules) Emit(code, rule);
    code.push_back(BPF_STMT(BPF_RET | BPF_K, kKill));
    if (code.size() > BPF_MAXINSNS) return false;
    sock_fprog program = {static_cast<unsigned short>(code.size()), code.data()};
    // On the calling thread and what it forks: the processes confined here have no other thread.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

bool LimitTo(int resource, rlim_t value)
{
    rlimit r = {value, value};
    return setrlimit(resource, &r) == 0;
}

// No capability, whoever started the viewer: root's would let a decoder taken over by its file
// raise its hard limits or reach kernel calls made for administrators. The bounding set goes too
// where this process may drop it (root may), the ambient set is cleared, and the processes it
// forks inherit the empty sets.
bool DropCapabilities()
{
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0) return false;
    for (int cap = 0; prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; cap++)
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
        {
            if (errno != EPERM) return false;
            break;  // without CAP_SETPCAP, as any user but root
        }
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

// A sanitizer checks for leaks at exit from a thread that traces the others, which no filter
// here allows: the check runs now, once, and not again at exit.
void LeakCheckNow()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

// What a decode calls once its limits are set, measured: the fstat and read-only map or read of
// its input, the allocator's anonymous memory, a write of the thumbnail to its output and its end;
// a crash or an abort signals the process itself on its way down.
std::vector<Rule> DecodeRules()
{
    const uint32_t self = uint32_t(getpid());
    std::vector<Rule> rules = {
        {SYS_write, {LowIs(0, STDOUT_FILENO)}},
        {SYS_pread64, {LowIs(0, STDIN_FILENO)}},
        {SYS_mmap,
         {LowHasNone(2, PROT_EXEC), HighIsZero(2), LowMasked(3, MAP_TYPE, MAP_PRIVATE), HighIsZero(3)}},
        {SYS_munmap, {}},
        {SYS_brk, {}},
        {SYS_mremap, {}},
        // The decode stack given back between a reused decoder's decodes: the only advice seen (the
        // allocator of a single thread gives memory back by brk and munmap). Others reach kernel
        // code no decode needs, and one poisons pages.
        {SYS_madvise, {LowIs(2, MADV_DONTNEED), HighIsZero(2)}},
        {SYS_mprotect, {LowHasNone(2, PROT_EXEC), HighIsZero(2)}},
        {SYS_futex, {}},
        // The input's status, by descriptor only: glibc's fstat goes through newfstatat, whose path a
        // filter cannot read, so the decoder makes this call itself.
        {SYS_fstat, {}},
        {SYS_close, {}},
        {SYS_exit_group, {}},
        {SYS_exit, {}},
        {SYS_rt_sigreturn, {}},
        {SYS_restart_syscall, {}},
        // raise() and abort(): a signal to this process only.
        {SYS_rt_sigprocmask, {}},
        {SYS_getpid, {}},
        {SYS_gettid, {}},
        {SYS_tgkill, {LowIs(0, self)}},
    };
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer takes down its alternate signal stack in _exit.
    rules.push_back({SYS_sigaltstack, {}});
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer runtimes' advice on the memory they map for a decode (seen under
    // AddressSanitizer and ThreadSanitizer).
    for (int advice : {MADV_NOHUGEPAGE, MADV_DONTDUMP})
        rules.push_back({SYS_madvise, {LowIs(2, uint32_t(advice)), HighIsZero(2)}});
#endif
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer reads the clock through the system call, in a forked child among others.
    rules.push_back({SYS_gettimeofday, {}});
#endif
    return rules;
}

// What the process that forks the decoding ones calls besides: its requests and answers over
// descriptors it holds, a fork per decode and what the child does before it confines itself
// (limits, the filter), waits, kills of its own children and its sleeps.
std::vector<Rule> ServerRules()
{
    return {
        {SYS_read, {}},
        {SYS_write, {}},
        {SYS_recvmsg, {}},
        {SYS_sendmsg, {}},
        {SYS_sendto, {}},
        {SYS_poll, {}},
        {SYS_ppoll, {}},
        // A reused decoder's socket to the server.
        {SYS_socketpair, {LowIs(0, AF_UNIX)}},
        {SYS_fork, {}},
        {SYS_clone, {LowHasNone(0, kNewNamespaces), HighIsZero(0)}},
        // Its flags cannot be read by a filter: glibc falls back to clone on ENOSYS.
        {SYS_clone3, {}, SECCOMP_RET_ERRNO | ENOSYS},
        {SYS_wait4, {}},
        {SYS_waitid, {}},
        // SIGKILL to one process: never to a group or to every process of the user.
        {SYS_kill, {LowHasNone(0, 0x80000000u), LowIsNot(0, 0), LowIs(1, SIGKILL)}},
        {SYS_pidfd_open, {}},
        {SYS_prctl, {}},
        {SYS_seccomp, {}},
        {SYS_setrlimit, {}},
        {SYS_getrlimit, {}},
        // Its own limits only (pid 0).
        {SYS_prlimit64, {LowIs(0, 0)}},
        {SYS_dup2, {}},
        {SYS_dup3, {}},
        // A decode's process keeps only its input and output.
        {SYS_close_range, {}},
        {SYS_fcntl, {}},
        {SYS_getppid, {}},
        {SYS_set_robust_list, {}},
        {SYS_rseq, {}},
        {SYS_clock_gettime, {}},
        {SYS_clock_nanosleep, {}},
        {SYS_nanosleep, {}},
        {SYS_rt_sigaction, {}},
    };
}

// What a reused decoder calls besides, on the socket it takes its requests from and answers on:
// its file and pipe for each decode, its limits for each decode, its CPU time so far.
std::vector<Rule> WorkerRules(int socket)
{
    return {
        {SYS_recvmsg, {LowIs(0, uint32_t(socket))}},
        {SYS_sendto, {LowIs(0, uint32_t(socket))}},
        {SYS_prlimit64, {LowIs(0, 0)}},
        {SYS_clock_gettime, {}},
    };
}

}  // namespace

bool ConfineDecodeWorker(int socket)
{
    LeakCheckNow();
    const std::vector<Rule> decode = DecodeRules(), worker = WorkerRules(socket);
    return LimitTo(RLIMIT_NPROC, 0) && Install({&worker, &decode});
}

bool ConfineDecode()
{
    LeakCheckNow();
    const std::vector<Rule> decode = DecodeRules();
    return LimitTo(RLIMIT_NPROC, 0) && LimitTo(RLIMIT_NOFILE, 0) && Install({&decode});
}

bool ConfineDecoderServer()
{
    LeakCheckNow();
    const std::vector<Rule> decode = DecodeRules(), server = ServerRules();
    return DropCapabilities() && Install({&server, &decode});
}

}  // namespace AppCore
