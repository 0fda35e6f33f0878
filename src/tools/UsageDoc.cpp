// tallyvane-usagedoc: makes a program's help text and its manual page from
// one source, so that the two always say the same.  Run by the build.
//
//   tallyvane-usagedoc SOURCE SYMBOL VERSION HEADER MANPAGE
//
// SOURCE is a .usage file (the format is described at the top of
// src/resources/cli/tallyvane-admin.usage).  HEADER receives a C++ header
// defining `inline constexpr char SYMBOL[]`, the help text; MANPAGE the
// manual page in section 1, in the man macros.  Only the standard library is
// used, so the build can run it before anything else is built.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One block of body text. The lines are kept unprocessed because both outputs are made from them:
// the indentation decides what the manual page sets literally, and the blank lines separate
// paragraphs.
struct Section
{
    std::string title;
    bool manOnly = false;
    std::vector<std::string> lines;  // as written, blank lines included
};

struct Usage
{
    std::string name, brief;
    std::vector<std::string> usages;  // each with its continuation lines joined by '\n'
    std::vector<Section> sections;
};

// A text shorter than the prefix compares unequal, so short lines need no length check first.
bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool isBlank(const std::string &line)
{
    return trimmed(line).empty();
}

// Reads the source line by line into usage. A line is tested in a fixed order: comment,
// continuation of a .usage, directive, then section text. It stops at the first bad line with its
// number in error, and usage may then be partly filled.
bool parse(std::istream &in, Usage *usage, std::string *error)
{
    std::string line;
    int number = 0;
    bool inUsage = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comments are dropped before inUsage is touched, so one may stand between a .usage and
        // its continuation lines.
        if (startsWith(line, "#"))
            continue;
        // An indented line belongs to the .usage above it only while no other line but a comment
        // has come between. A blank line ends the run, and indented text after it is section text.
        if (inUsage && !line.empty() && (line[0] == ' ' || line[0] == '\t') && !isBlank(line)) {
            // The indentation is kept: helpText() prints it as written, while manPage() trims it.
            usage->usages.back() += "\n" + line;
            continue;
        }
        inUsage = false;
        if (startsWith(line, ".name ")) {
            usage->name = trimmed(line.substr(6));
        } else if (startsWith(line, ".brief ")) {
            usage->brief = trimmed(line.substr(7));
        } else if (startsWith(line, ".usage")) {
            usage->usages.push_back(trimmed(line.substr(6)));
            inUsage = true;
        } else if (startsWith(line, ".section ") || startsWith(line, ".man-section ")) {
            Section section;
            section.manOnly = startsWith(line, ".man-section ");
            // Cutting after the first space serves both directives, whatever their length.
            section.title = trimmed(line.substr(line.find(' ') + 1));
            usage->sections.push_back(section);
        } else if (startsWith(line, ".")) {
            *error = "line " + std::to_string(number) + ": unknown directive " + line;
            return false;
        } else if (usage->sections.empty()) {
            if (!isBlank(line)) {
                *error = "line " + std::to_string(number) + ": text before the first .section";
                return false;
            }
        } else {
            // Text goes to the section opened last, untrimmed, since manPage() looks at the first
            // character of the line.
            usage->sections.back().lines.push_back(line);
        }
    }
    // Only these two are required. A source without .brief or without sections is accepted.
    if (usage->name.empty() || usage->usages.empty()) {
        *error = "a .name and at least one .usage are needed";
        return false;
    }
    return true;
}

// Paragraphs of a section: runs of non-blank lines.
std::vector<std::vector<std::string>> paragraphs(const Section &section)
{
    // Several blank lines in a row separate just once, and no empty paragraph is made: a, b,
    // blank, blank, c gives {a, b} and {c}. manPage() relies on each line here having a first
    // character.
    std::vector<std::vector<std::string>> result;
    bool open = false;
    for (const std::string &line : section.lines) {
        if (isBlank(line)) {
            open = false;
            continue;
        }
        if (!open)
            result.emplace_back();
        open = true;
        result.back().push_back(line);
    }
    return result;
}

// Section titles are not printed here, so a heading wanted in the help must stand among the
// section's own lines.
std::string helpText(const Usage &usage)
{
    std::string text = "usage:\n";
    for (const std::string &u : usage.usages) {
        std::istringstream lines(u);
        std::string line;
        bool first = true;
        while (std::getline(lines, line)) {
            // The program's name goes before the first line only. With the name tool, "add FILE"
            // becomes "  tool add FILE"; continuation lines bring their own indentation.
            text += first ? "  " + usage.name + (line.empty() ? "" : " " + line) + "\n" : line + "\n";
            first = false;
        }
    }
    for (const Section &section : usage.sections) {
        if (section.manOnly)
            continue;
        for (const auto &paragraph : paragraphs(section)) {
            text += "\n";
            for (const std::string &line : paragraph)
                text += line + "\n";
        }
    }
    return text;
}

// Writes the text as C++ string literals, one for each line, which the compiler joins into one.
// Text that ends in a newline leaves an empty literal at the end, which adds nothing.
std::string cString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n\"\n    \""; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// Text for the man macros: backslashes written out, a hyphen before an
// option or at a word's start a minus (so it can be copied and searched
// for), and a line that starts with a control character protected.
std::string roff(const std::string &text)
{
    std::string out;
    // The character before is taken from the input, not from out, so escapes already written do
    // not count. "--all" becomes "\-\-all", while the hyphen in "read-only" stays.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '[' || text[i - 1] == '-'
                                || text[i - 1] == '(' || text[i - 1] == '|')) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 character stay whole.
std::string upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Unlike helpText() it prints the sections marked manOnly too, and sets each title as a heading.
std::string manPage(const Usage &usage, const std::string &version)
{
    std::string page;
    page += ".\\\" Made by the build from src/resources/cli/" + usage.name + ".usage; edit that file.\n";
    // The empty third argument is the date. Left out, the page depends on the source and the
    // version alone and not on the day of the build.
    page += ".TH " + upper(usage.name) + " 1 \"\" \"Tallyvane " + version + "\" \"User Commands\"\n";
    page += ".SH NAME\n" + roff(usage.name) + " \\- " + roff(usage.brief) + "\n";
    page += ".SH SYNOPSIS\n";
    for (const std::string &u : usage.usages) {
        std::string joined;
        std::istringstream lines(u);
        std::string line;
        // Puts a usage back on one line, as the formatter breaks lines itself: "add FILE" and an
        // indented "[--force]" become "add FILE [--force]".
        while (std::getline(lines, line))
            joined += (joined.empty() ? "" : " ") + trimmed(line);
        page += ".B " + roff(usage.name) + "\n" + roff(joined) + "\n.br\n";
    }
    for (const Section &section : usage.sections) {
        page += ".SH " + roff(upper(section.title)) + "\n";
        for (const auto &paragraph : paragraphs(section)) {
            page += ".PP\n";
            bool literal = false;
            for (const std::string &line : paragraph) {
                const bool indented = line[0] == ' ' || line[0] == '\t';
                // .nf and .fi are written only where the indentation starts or ends, so a run of
                // indented lines forms one block that keeps its line breaks.
                if (indented && !literal)
                    page += ".nf\n";
                else if (!indented && literal)
                    page += ".fi\n";
                literal = indented;
                page += roff(indented ? line : trimmed(line)) + "\n";
            }
            // A paragraph that ends indented must switch filling on again, or the following text
            // would keep its line breaks too.
            if (literal)
                page += ".fi\n";
        }
    }
    return page;
}

bool writeFile(const std::string &path, const std::string &text)
{
    // Binary mode keeps '\n' as it is on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the state
    // returned below.
    out.close();
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::cerr << "usage: tallyvane-usagedoc SOURCE SYMBOL VERSION HEADER MANPAGE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    Usage usage;
    std::string error;
    // The source is parsed in full before an output is opened, so a faulty one leaves earlier
    // outputs untouched.
    if (!parse(in, &usage, &error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::string source = argv[1];
    // Without a slash find_last_of() gives npos, and adding 1 wraps to 0, which keeps the whole
    // name.
    source = source.substr(source.find_last_of('/') + 1);
    const std::string header = "// Made by the build from src/resources/cli/" + source + "; edit that file.\n#pragma once\n\n"
        "inline constexpr char " + argv[2] + "[] =\n    " + cString(helpText(usage)) + ";\n";
    // The manual page is not tried when the header fails; when only the page fails, the new header
    // stays.
    if (!writeFile(argv[4], header) || !writeFile(argv[5], manPage(usage, argv[3]))) {
        std::cerr << "tallyvane-usagedoc: cannot write " << argv[4] << " or " << argv[5] << "\n";
        return 1;
    }
    return 0;
}
