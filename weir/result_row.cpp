/*
 * Turns a row into one line of text by scanning a template once, copying plain characters and
 * handing each '#' field's width and decimals to formatNumberField.
 */
#include "weir/result_row.h"

#include "weir/number_field.h"

std::string formatTemplate(std::string_view pattern, std::span<const double> values)
{
    std::string line;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '#') {
            line += pattern[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < pattern.size() && pattern[i] == '#') ++i;
        int decimals = 0;
        // A point joins the field only when a '#' follows: "##.##" has width 5 and 2 decimals, but
        // in "##." the point is copied as text.
        if (i + 1 < pattern.size() && pattern[i] == '.' && pattern[i + 1] == '#') {
            const std::size_t point = i++;
            while (i < pattern.size() && pattern[i] == '#') ++i;
            decimals = static_cast<int>(i - point - 1);
        }
        const int width = static_cast<int>(i - start);
        line += next < values.size() ? formatNumberField(values[next++], width, decimals)
                                     : std::string(static_cast<std::size_t>(width), ' ');
    }
    return line;
}

std::string formatWeirRow(const WeirRow& row)
{
    // Must keep the order of the fields in ROW_TEMPLATE.
    const double values[] = {row.flowrate, row.length, row.coeff, row.head};
    return formatTemplate(ROW_TEMPLATE, values);
}
