#include "console/terminal/terminal_screen_codes.h"

#include "console/terminal/capability.h"

namespace {

std::string code(const char* name)
{
    return expanded(capability(name));
}

const char* motionName(ScreenCodes::Motion motion)
{
    switch (motion) {
    case ScreenCodes::Motion::Address:
        return "cup";
    case ScreenCodes::Motion::ToRow:
        return "vpa";
    case ScreenCodes::Motion::ToColumn:
        return "hpa";
    case ScreenCodes::Motion::DownBy:
        return "cud";
    case ScreenCodes::Motion::UpBy:
        return "cuu";
    case ScreenCodes::Motion::LeftBy:
        return "cub";
    case ScreenCodes::Motion::RightBy:
        return "cuf";
    }
    return "";
}

}  // namespace

ScreenCodes terminalScreenCodes()
{
    ScreenCodes codes;
    codes.clear = code("clear");
    codes.clearToEnd = code("el");
    codes.carriageReturn = code("cr");
    codes.down = code("cud1");
    codes.up = code("cuu1");
    codes.left = code("cub1");
    codes.right = code("cuf1");
    codes.cursorNormal = code("cnorm");
    codes.cursorHidden = code("civis");
    codes.plain = code("sgr0");
    const std::string_view bell = capability("bel");
    codes.bell = expanded(bell.empty() ? capability("flash") : bell);
    codes.motion = [](ScreenCodes::Motion motion, int first, int second) {
        return expanded(motionName(motion), first, second);
    };
    return codes;
}
