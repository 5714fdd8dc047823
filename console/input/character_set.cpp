#include "console/input/character_set.h"

#include <langinfo.h>

#include <clocale>
#include <string_view>

CharacterSet characterSetOfLocale()
{
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    const std::string_view locale = name == nullptr ? "C" : name;
    if (locale == "C" || locale == "POSIX") return CharacterSet::Utf8;
    const std::string_view codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" ? CharacterSet::Utf8 : CharacterSet::Locale;
}
