// The engine's calls into libcurl, resolved when the first of them is made. libcurl brings
// nineteen libraries of its own (TLS, Kerberos, LDAP, SSH, IDN…), and loading and binding them
// all when the process starts delays the window by some 10–20 ms; the first transfer loads
// them instead.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void *library()
{
    static void *const handle = [] {
        void *opened = dlopen(ORVELLA_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            std::fprintf(stderr, "Orvella cannot load libcurl: %s\n", dlerror());
            std::abort();
        }
        return opened;
    }();
    return handle;
}

/// The library's own `Function` named `name`.
template <typename Function>
Function *resolve(const char *name)
{
    void *found = dlsym(library(), name);
    if (!found) {
        std::fprintf(stderr, "Orvella's libcurl has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function *>(found);
}

/// How libcurl reads the one argument after an option: a variadic call cannot be handed on as
/// it is, so the argument is read as that type and passed on as that type.
enum class Argument { integer, longInteger, fileOffset, pointer };

/// The type libcurl reads after an option of a transfer, by the range its number lies in.
Argument argumentOf(CURLoption option)
{
    if (option < CURLOPTTYPE_OBJECTPOINT)
        return Argument::longInteger;
    if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        return Argument::fileOffset;
    return Argument::pointer;
}

/// The kinds of data to share are ints; the lock functions and their data are pointers.
Argument argumentOf(CURLSHoption option)
{
    return option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE ? Argument::integer : Argument::pointer;
}

template <typename Function, typename Handle, typename Option>
auto passOn(Function *real, Handle *handle, Option option, Argument kind, va_list arguments)
{
    switch (kind) {
    case Argument::integer:
        return real(handle, option, va_arg(arguments, int));
    case Argument::longInteger:
        return real(handle, option, va_arg(arguments, long));
    case Argument::fileOffset:
        return real(handle, option, va_arg(arguments, curl_off_t));
    case Argument::pointer:
        break;
    }
    return real(handle, option, va_arg(arguments, void *));
}

} // namespace

// Each function looks its twin up once, on its first call.
#define ORVELLA_CURL(function) static auto *const real = resolve<decltype(function)>(#function)

extern "C" {

CURLcode curl_global_init(long flags)
{
    ORVELLA_CURL(curl_global_init);
    return real(flags);
}

CURL *curl_easy_init()
{
    ORVELLA_CURL(curl_easy_init);
    return real();
}

CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
    ORVELLA_CURL(curl_easy_setopt);
    va_list arguments;
    va_start(arguments, option);
    const CURLcode result = passOn(real, handle, option, argumentOf(option), arguments);
    va_end(arguments);
    return result;
}

CURLcode curl_easy_getinfo(CURL *handle, CURLINFO info, ...)
{
    ORVELLA_CURL(curl_easy_getinfo);
    va_list arguments;
    va_start(arguments, info);
    const CURLcode result = passOn(real, handle, info, Argument::pointer, arguments);
    va_end(arguments);
    return result;
}

void curl_easy_cleanup(CURL *handle)
{
    ORVELLA_CURL(curl_easy_cleanup);
    real(handle);
}

const char *curl_easy_strerror(CURLcode code)
{
    ORVELLA_CURL(curl_easy_strerror);
    return real(code);
}

curl_slist *curl_slist_append(curl_slist *list, const char *text)
{
    ORVELLA_CURL(curl_slist_append);
    return real(list, text);
}

void curl_slist_free_all(curl_slist *list)
{
    ORVELLA_CURL(curl_slist_free_all);
    real(list);
}

CURLSH *curl_share_init()
{
    ORVELLA_CURL(curl_share_init);
    return real();
}

CURLSHcode curl_share_setopt(CURLSH *share, CURLSHoption option, ...)
{
    ORVELLA_CURL(curl_share_setopt);
    va_list arguments;
    va_start(arguments, option);
    const CURLSHcode result = passOn(real, share, option, argumentOf(option), arguments);
    va_end(arguments);
    return result;
}

CURLSHcode curl_share_cleanup(CURLSH *share)
{
    ORVELLA_CURL(curl_share_cleanup);
    return real(share);
}

CURLM *curl_multi_init()
{
    ORVELLA_CURL(curl_multi_init);
    return real();
}

CURLMcode curl_multi_add_handle(CURLM *multi, CURL *handle)
{
    ORVELLA_CURL(curl_multi_add_handle);
    return real(multi, handle);
}

CURLMcode curl_multi_remove_handle(CURLM *multi, CURL *handle)
{
    ORVELLA_CURL(curl_multi_remove_handle);
    return real(multi, handle);
}

CURLMcode curl_multi_perform(CURLM *multi, int *running)
{
    ORVELLA_CURL(curl_multi_perform);
    return real(multi, running);
}

CURLMcode curl_multi_poll(CURLM *multi, curl_waitfd extra[], unsigned int extraCount, int timeoutMs, int *ready)
{
    ORVELLA_CURL(curl_multi_poll);
    return real(multi, extra, extraCount, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM *multi)
{
    ORVELLA_CURL(curl_multi_wakeup);
    return real(multi);
}

CURLMsg *curl_multi_info_read(CURLM *multi, int *queued)
{
    ORVELLA_CURL(curl_multi_info_read);
    return real(multi, queued);
}

CURLMcode curl_multi_cleanup(CURLM *multi)
{
    ORVELLA_CURL(curl_multi_cleanup);
    return real(multi);
}

const char *curl_multi_strerror(CURLMcode code)
{
    ORVELLA_CURL(curl_multi_strerror);
    return real(code);
}

} // extern "C"
