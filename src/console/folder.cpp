#include "console/folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace tb {

namespace {

std::string reason(int e, bool ru) {
    switch (e) {
        case ENOENT: return ru ? "такой папки нет" : "no such folder";
        case ENOTDIR: return ru ? "это не папка" : "not a folder";
        case EACCES:
        case EPERM: return ru ? "нет прав доступа" : "permission denied";
        case EROFS: return ru ? "файловая система только для чтения" : "read-only file system";
        case ENOSPC:
        case EDQUOT: return ru ? "нет места на диске" : "no space left on the device";
        default: return std::strerror(e);
    }
}

// 0 when dir is a folder the program can make files in, else the errno why not.
int writable(const std::string& dir) {
    struct stat st{};
    if (::stat(dir.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

std::string as_prefix(const std::string& dir) { return dir.back() == '/' ? dir : dir + "/"; }

bool same_folder(const char* a, const std::string& b) {
    struct stat sa{}, sb{};
    return ::stat(a, &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool holds_help() {
    struct stat st{};
    return ::stat("tb-help.dat", &st) == 0 && S_ISREG(st.st_mode);
}

std::string current_folder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// The folder the per-user one lies in: $XDG_DATA_HOME, else ~/.local/share. A
// relative XDG_DATA_HOME or HOME is not taken (it would follow the current
// folder); without HOME the home folder of the user's account. "" for none.
std::string data_home(const Env& env) {
    const char* xdg = env("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    std::string home;
    const char* h = env("HOME");
    if (h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    if (home.empty()) return "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return (home == "/" ? "" : home) + "/.local/share";
}

// Makes the absolute folder path and the folders above it that are missing,
// each for the user alone (0700). 0, or the errno of the step that failed;
// made lists the folders made, in order.
int make_folders(const std::string& path, std::vector<std::string>& made) {
    std::string at;
    std::size_t from = 0;
    while (from < path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string part = path.substr(from, to - from);
        from = to + 1;
        if (part.empty()) continue;
        at += "/" + part;
        struct stat st{};
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
            continue;
        }
        if (errno != ENOENT) return errno;
        if (::mkdir(at.c_str(), 0700) == 0) {
            made.push_back(at);
        } else if (errno != EEXIST) {
            return errno;
        } else if (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return ENOTDIR;  // made by another process meanwhile, as something else
        }
    }
    return 0;
}

void unmake(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

}  // namespace

std::optional<ProgramFolder> prepare_folder(const std::optional<std::string>& given, const std::string& installed,
                                            const Env& env, bool ru, std::string& why) {
    const std::string other = ru ? " (другую папку задает -d ПАПКА)" : " (name another with -d DIR)";

    const char* var = env("TIMBRAL_DIR");
    if (given || (var && *var)) {
        const std::string dir = given ? *given : std::string(var);
        const char* by = given ? "-d" : "TIMBRAL_DIR";
        if (int e = writable(dir)) {
            why = ru ? "нельзя хранить файлы программы в папке " + dir + " (задана в " + by + "): " + reason(e, ru)
                     : "cannot keep the program's files in " + dir + " (named by " + by + "): " + reason(e, ru);
            return std::nullopt;
        }
        return ProgramFolder{as_prefix(dir), ""};
    }

    if (holds_help() && (installed.empty() || !same_folder(".", installed))) {
        if (int e = writable(".")) {
            const std::string dir = current_folder();
            why = ru ? "нельзя хранить файлы программы в текущей папке " + dir +
                           ", в которой есть tb-help.dat: " + reason(e, ru) + other
                     : "cannot keep the program's files in the current folder " + dir +
                           ", which holds tb-help.dat: " + reason(e, ru) + other;
            return std::nullopt;
        }
        return ProgramFolder{"", ""};
    }

    const std::string base = data_home(env);
    if (base.empty()) {
        why = ru ? "не найдена домашняя папка (HOME) для файлов программы" + other
                 : "no home folder (HOME) for the program's files" + other;
        return std::nullopt;
    }
    const std::string dir = base + (base.back() == '/' ? "" : "/") + "timbral";
    std::vector<std::string> made;
    if (int e = make_folders(dir, made)) {
        unmake(made);
        why = ru ? "нельзя создать папку " + dir + " для файлов программы: " + reason(e, ru) + other
                 : "cannot make the folder " + dir + " for the program's files: " + reason(e, ru) + other;
        return std::nullopt;
    }
    if (int e = writable(dir)) {
        unmake(made);
        why = ru ? "нельзя хранить файлы программы в папке " + dir + ": " + reason(e, ru) + other
                 : "cannot keep the program's files in " + dir + ": " + reason(e, ru) + other;
        return std::nullopt;
    }
    return ProgramFolder{dir + "/", installed.empty() ? "" : as_prefix(installed)};
}

}  // namespace tb
