#include "console/terminal/terminal_screen_codes.h"

#include "console/terminal/capability.h"

namespace {

std::string code(const char* name)
{
    return expanded(capability(name));
}

const char* capabilityName(ScreenCodes::Parametrised code)
{
    switch (code) {
    case ScreenCodes::Parametrised::Address:
        return "cup";
    case ScreenCodes::Parametrised::ToRow:
        return "vpa";
    case ScreenCodes::Parametrised::ToColumn:
        return "hpa";
    case ScreenCodes::Parametrised::DownBy:
        return "cud";
    case ScreenCodes::Parametrised::UpBy:
        return "cuu";
    case ScreenCodes::Parametrised::LeftBy:
        return "cub";
    case ScreenCodes::Parametrised::RightBy:
        return "cuf";
    case ScreenCodes::Parametrised::ScrollRegion:
        return "csr";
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
    codes.insertOff = code("rmir");
    const std::string_view bell = capability("bel");
    codes.bell = expanded(bell.empty() ? capability("flash") : bell);
    codes.parametrised = [](ScreenCodes::Parametrised code, int first, int second) {
        return expanded(capabilityName(code), first, second);
    };
    return codes;
}
