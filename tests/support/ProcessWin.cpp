// CreateProcessW with an inheritable output handle and a Unicode environment
// block; the process handle is kept until the child is waited for.
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/values/WinText.h"
#include "support/Process.h"

namespace helmsor::test {

namespace {

std::mutex g_mutex;
// Process handles by process id, guarded by g_mutex. StartProcess adds an entry and WaitProcess
// removes it; the open handle also keeps Windows from reusing the id in between.
std::map<ProcessId, HANDLE> g_children;

// One argument as the C runtime splits a command line back into argv.
std::wstring Quoted(const std::wstring& arg) {
  // Without blanks or quotes the argument is taken literally, backslashes included. An empty one
  // needs the quotes, or it would vanish from argv.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: there they are doubled and one more
    // escapes the quote, so one backslash and a quote become three backslashes and a quote.
    // Elsewhere they are written unchanged.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out.push_back(c);
  }
  // The closing quote follows, so trailing backslashes are doubled to keep it from being escaped.
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

// A file opened for a child to inherit as one of its standard streams.
struct Inherited {
  HANDLE handle;
  Inherited(const std::string& path, bool write) {
    // TRUE makes the handle inheritable, without which the child could not use it as a stream.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    handle = CreateFileW(win::Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, write ? CREATE_ALWAYS : OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw std::runtime_error("cannot open " + path + ": " + win::ErrorText(GetLastError()));
  }
  ~Inherited() { CloseHandle(handle); }
  Inherited(const Inherited&) = delete;
  Inherited& operator=(const Inherited&) = delete;
};

}  // namespace

ProcessId StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const Streams& streams) {
  std::wstring line;
  for (const std::string& a : argv) line += (line.empty() ? L"" : L" ") + Quoted(win::Wide(a));
  std::wstring block;
  for (const std::string& e : env) block += win::Wide(e) + L'\0';
  // An empty entry ends the block, after the NUL that ends each string.
  block += L'\0';
  Inherited in(streams.input.empty() ? std::string("NUL") : streams.input, false);
  Inherited out(streams.output, true);
  std::unique_ptr<Inherited> err;
  if (!streams.error.empty()) err = std::make_unique<Inherited>(streams.error, true);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in.handle;
  si.hStdOutput = out.handle;
  si.hStdError = err ? err->handle : out.handle;
  PROCESS_INFORMATION pi{};
  std::wstring dir = win::Wide(streams.dir);
  // CreateProcessW may write into the command line, hence the mutable line.data(). The in, out and
  // err objects close this process's copies of the handles on return; the child keeps its own.
  BOOL ok = CreateProcessW(win::Wide(argv[0]).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                           block.data(), dir.empty() ? nullptr : dir.c_str(), &si, &pi);
  if (!ok) throw std::runtime_error("cannot start " + argv[0] + ": " + win::ErrorText(GetLastError()));
  CloseHandle(pi.hThread);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_children[static_cast<ProcessId>(pi.dwProcessId)] = pi.hProcess;
  return static_cast<ProcessId>(pi.dwProcessId);
}

int WaitProcess(ProcessId id) {
  HANDLE h;
  {
    // Held just to take the handle out, so other threads can start and wait for children during
    // the long wait. A second wait for the same id throws.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_children.find(id);
    if (it == g_children.end()) throw std::runtime_error("no such child process");
    h = it->second;
    g_children.erase(it);
  }
  WaitForSingleObject(h, INFINITE);
  // An exit code of 3 returns 3; an access violation, 0xC0000005, returns -1.
  DWORD code = 0;
  bool exited = GetExitCodeProcess(h, &code) != 0;
  CloseHandle(h);
  // Status codes of a crash or a Ctrl-C end are not exits of the program's own.
  return exited && code < 256 ? static_cast<int>(code) : -1;
}

std::string TextAsWritten(std::string text) {
  size_t kept = 0;
  // Drops just the CR directly before an LF, compacting in place: CR CR LF becomes CR LF, and a
  // lone CR stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) text[kept++] = text[i];
  text.resize(kept);
  return text;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  wchar_t* block = GetEnvironmentStringsW();
  // The block is a run of NUL-terminated strings ended by an empty one. Entries starting with '='
  // are the system's per-drive folders, not ordinary variables.
  for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1)
    if (*e != L'=') out.push_back(win::Narrow(e));
  FreeEnvironmentStringsW(block);
  return out;
}

}  // namespace helmsor::test
