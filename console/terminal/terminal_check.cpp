#include "console/terminal/terminal_check.h"

#include <curses.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "console/terminal/capability.h"
#include "console/terminal/printable.h"

namespace {

// Whether the descriptor was opened through /dev/tty, which stands for the
// controlling terminal whatever that is.
bool isControllingTerminalAlias(const struct stat& file)
{
    struct stat alias {};
    return stat("/dev/tty", &alias) == 0 && S_ISCHR(file.st_mode) && file.st_rdev == alias.st_rdev;
}

bool isControllingTerminal(int fd)
{
    return tcgetsid(fd) == getsid(0);
}

// Standard input and output are the same terminal: what is typed and what
// is shown belong together. Either may be /dev/tty, which is the same as
// the controlling terminal (`weirs </dev/tty` from a script).
void checkTerminal()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output must be a terminal");
    struct stat input {};
    struct stat output {};
    if (fstat(STDIN_FILENO, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0)
        throw std::runtime_error("standard input and output must be the same terminal");
    const bool inputAlias = isControllingTerminalAlias(input);
    const bool outputAlias = isControllingTerminalAlias(output);
    const bool same = inputAlias || outputAlias ? (inputAlias || isControllingTerminal(STDIN_FILENO)) &&
                                                      (outputAlias || isControllingTerminal(STDOUT_FILENO))
                                                : input.st_rdev == output.st_rdev;
    if (!same) throw std::runtime_error("standard input and output must be the same terminal");
}

}  // namespace

std::string checkedTerminalType()
{
    checkTerminal();
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') throw std::runtime_error("TERM is not set");
    int status = 0;
    // The entry's lines and cols as the entry has them: setupterm would
    // otherwise take LINES and COLUMNS for them.
    use_env(FALSE);
    if (setupterm(term, STDOUT_FILENO, &status) != OK)
        throw std::runtime_error("unknown terminal type '" + printable(term) + "' (TERM)");
    if (capability("cup").empty()) {
        del_curterm(cur_term);
        throw std::runtime_error("terminal type '" + printable(term) + "' (TERM) cannot move the cursor");
    }
    return term;
}
