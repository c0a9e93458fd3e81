// What the static C++ runtime needs of the C library beyond what glibc 2.31 offers. Linked only
// into the plug-in built against the old C library (the shipped build), hidden, so the plug-in
// loads on the older systems most simulator users run.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/random.h>

#define TWK_HIDDEN __attribute__((visibility("hidden")))

// The C++ runtime skips atomic reference counts when this says the process has one thread; a
// plug-in never knows that, so it always says no.
TWK_HIDDEN char __libc_single_threaded = 0;

// std::random_device's source.
TWK_HIDDEN uint32_t arc4random(void) {
    uint32_t value = 0;
    unsigned char* out = (unsigned char*)&value;
    size_t filled = 0;
    while (filled < sizeof value) {
        ssize_t got = getrandom(out + filled, sizeof value - filled, 0);
        if (got > 0)
            filled += (size_t)got;
        else if (got < 0 && errno != EINTR)
            break;
    }
    return value;
}

struct find_state {
    uintptr_t address;
    struct dl_find_object* result;
    int found;
};

static int find_in_object(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    struct find_state* state = data;
    uintptr_t start = UINTPTR_MAX, end = 0;
    const void* eh_frame = NULL;
    int contains = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
        const uintptr_t begin = info->dlpi_addr + ph->p_vaddr;
        if (ph->p_type == PT_LOAD) {
            if (begin < start)
                start = begin;
            if (begin + ph->p_memsz > end)
                end = begin + ph->p_memsz;
            if (state->address >= begin && state->address < begin + ph->p_memsz)
                contains = 1;
        } else if (ph->p_type == PT_GNU_EH_FRAME) {
            eh_frame = (const void*)begin;
        }
    }
    if (!contains)
        return 0;
    state->result->dlfo_flags = 0;
    state->result->dlfo_map_start = (void*)start;
    state->result->dlfo_map_end = (void*)end;
    state->result->dlfo_link_map = NULL;
    state->result->dlfo_eh_frame = (void*)eh_frame;
    state->found = 1;
    return 1;
}

// The unwinder asks this for the exception tables of the object holding an address; answered
// from the program headers, as the C library itself does before 2.35.
TWK_HIDDEN int _dl_find_object(void* address, struct dl_find_object* result) {
    struct find_state state = {(uintptr_t)address, result, 0};
    dl_iterate_phdr(find_in_object, &state);
    return state.found ? 0 : -1;
}
