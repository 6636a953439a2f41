#include "console/command_line.h"

#include <getopt.h>

#include <cctype>

namespace tb {

namespace {

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "language[_territory][.codeset][@modifier]"
bool russian_locale(std::string_view name) {
    const std::size_t end = name.find_first_of("_.@");
    if (name.substr(0, end) != "ru") return false;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return true;
    std::string_view set = name.substr(dot + 1);
    set = set.substr(0, set.find('@'));
    const std::string s = lower(set);
    return s == "utf-8" || s == "utf8";
}

const char* help_en =
    "Usage: timbral [-d DIR]\n"
    "       timbral --help | --version\n"
    "\n"
    "TIMBRAL computes the doses of local and regional anaesthesia and advises the\n"
    "level of an epidural or spinal puncture. It is a full-screen program for the\n"
    "terminal, used with the keyboard only: F1 help, F2 reference card, F3 lecture,\n"
    "F10 or Esc back.\n"
    "\n"
    "  -d, --dir=DIR   keep the program's files (texts, error log) in DIR\n"
    "  -h, --help      show this help and end\n"
    "  -V, --version   show the version and end\n"
    "\n"
    "Without -d the folder is TIMBRAL_DIR when it is set; else the current folder\n"
    "when it holds tb-help.dat; else $XDG_DATA_HOME/timbral (~/.local/share/timbral),\n"
    "created on first use, which reads the texts it has no copy of from\n"
    "@INSTALLED@.\n"
    "\n"
    "Exit status: 0 when the program ends, also after a failure it recorded in the\n"
    "error log tbrl-!!!.err; 1 when its folder cannot be made or written; 2 for a\n"
    "wrong command line or without a terminal.\n"
    "\n"
    "More in the manual: man timbral\n";

const char* help_ru =
    "Использование: timbral [-d ПАПКА]\n"
    "               timbral --help | --version\n"
    "\n"
    "ТИМБРАЛ рассчитывает дозы препаратов для местной и регионарной анестезии и\n"
    "подсказывает уровень эпидуральной или спинномозговой пункции. Это\n"
    "полноэкранная программа для терминала, она управляется только с клавиатуры:\n"
    "F1 помощь, F2 справка, F3 лекция, F10 или Esc назад.\n"
    "\n"
    "  -d, --dir=ПАПКА  хранить файлы программы (тексты, журнал ошибок) в ПАПКЕ\n"
    "  -h, --help       показать эту справку и выйти\n"
    "  -V, --version    показать версию и выйти\n"
    "\n"
    "Без -d папка программы берется из переменной TIMBRAL_DIR, если она задана;\n"
    "иначе это текущая папка, если в ней есть tb-help.dat; иначе\n"
    "$XDG_DATA_HOME/timbral (~/.local/share/timbral), она создается при первом\n"
    "запуске, а тексты, которых в ней нет, читаются из @INSTALLED@.\n"
    "\n"
    "Код завершения: 0, когда программа закончила работу, в том числе после ошибки,\n"
    "записанной в журнал tbrl-!!!.err; 1, если папку программы нельзя создать или\n"
    "в нее нельзя записать; 2 при неверной командной строке или без терминала.\n"
    "\n"
    "Подробнее в руководстве: man timbral\n";

std::string with_installed(std::string text, std::string_view installed) {
    const std::string mark = "@INSTALLED@";
    text.replace(text.find(mark), mark.size(), installed);
    return text;
}

CommandLine wrong(bool ru, const std::string& en, const std::string& rus) {
    CommandLine c;
    c.run = false;
    c.status = 2;
    c.err = "timbral: " + (ru ? rus + " (см. timbral --help)" : en + " (see timbral --help)") + "\n";
    return c;
}

// The option as the user wrote it: a long one whole, a short one alone also
// when it stands in a group ("-Vx").
std::string as_written(const std::string& word, int opt) {
    if (word.rfind("--", 0) == 0 || opt == 0) return word;
    return std::string("-") + static_cast<char>(opt);
}

}  // namespace

bool russian_messages(const Env& env) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = env(var);
        if (v && *v) return russian_locale(v);
    }
    return false;
}

CommandLine read_command_line(int argc, char* const argv[], bool ru, std::string_view version,
                              std::string_view installed) {
    static const option kLong[] = {
        {"dir", required_argument, nullptr, 'd'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine c;
    // '+': the options end at the first other word; ':': a missing argument is
    // told from an unknown option. The messages are the program's own.
    opterr = 0;
    optind = 0;  // a fresh scan, also of a second command line
    for (;;) {
        const int at = optind ? optind : 1;
        const int opt = getopt_long(argc, argv, "+:d:hV", kLong, nullptr);
        if (opt == -1) break;
        const std::string word = at < argc ? argv[at] : "";
        switch (opt) {
            case 'd':
                if (!*optarg) return wrong(ru, "option -d needs a folder name", "параметру -d нужно имя папки");
                c.folder = optarg;
                break;
            case 'h':
                c.run = false;
                c.out = with_installed(ru ? help_ru : help_en, installed);
                return c;
            case 'V':
                c.run = false;
                c.out = std::string(ru ? "timbral (ТИМБРАЛ) " : "timbral (TIMBRAL) ") + std::string(version) + "\n" +
                        (ru ? "Каждую рассчитанную дозу сверяйте с инструкцией по медицинскому применению препарата.\n"
                            : "Check every computed dose against the drug's official instructions.\n");
                return c;
            case ':':
                return wrong(ru, "option " + as_written(word, optopt) + " needs a folder name",
                             "параметру " + as_written(word, optopt) + " нужно имя папки");
            default:
                return wrong(ru, "unknown option '" + as_written(word, optopt) + "'",
                             "неизвестный параметр «" + as_written(word, optopt) + "»");
        }
    }
    if (optind < argc)
        return wrong(ru, std::string("unexpected argument '") + argv[optind] + "'",
                     std::string("лишний аргумент «") + argv[optind] + "»");
    return c;
}

}  // namespace tb
