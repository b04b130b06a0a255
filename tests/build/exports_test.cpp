// The shared object's dynamic symbol table against the public headers: every declared
// function is exported at the library's version, and nothing else is exported.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Compares two sets of names: the functions the public headers declare, and the defined, non-local
// symbols that readelf prints for the built library. The header side strips comments, splits the
// text into statements and keeps the function name of those marked "extern VYN_DECLSPEC". The
// library side sorts symbols by whether they carry this version string, which has to match the
// text after the '@' exactly. The test then checks both directions, so a missing export and an
// undeclared one each fail with the symbol's name.
const char *kVersion = "VYN3_0.0.0";

std::string LibraryPath()
{
    const char *env = std::getenv("VYN_EXPORT_LIBRARY");
    // An empty variable counts as unset, so the path fixed at build time is used in both cases.
    return env && *env ? env : VYN_LIBRARY_PATH;
}

std::string StripComments(const std::string &text)
{
    // The non-greedy `*?` ends a block comment at its first closing mark; a greedy match would
    // swallow the declarations between two comments. The replacement is a space so that the words
    // on either side don't join.
    static const std::regex comments(R"(/\*[\s\S]*?\*/|//[^\n]*)");
    return std::regex_replace(text, comments, " ");
}

std::set<std::string> DeclaredFunctions()
{
    std::set<std::string> names;
    static const std::regex name(R"(\b(VYN_\w+)\s*\()");
    for (const auto &entry : std::filesystem::directory_iterator(VYN_INCLUDE_DIR)) {
        if (entry.path().extension() != ".h") {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::stringstream statements(StripComments(buffer.str()));
        std::string statement;
        // Comments are already gone here, so a semicolon inside one can't cut a declaration in
        // two.
        while (std::getline(statements, statement, ';')) {
            auto pos = statement.find("extern VYN_DECLSPEC");
            if (pos == std::string::npos) {
                continue;
            }
            std::smatch m;
            // A piece also holds whatever stood before the declaration, such as preprocessor
            // lines. Searching from the marker onwards keeps a macro call up there from being
            // taken for the function name.
            std::string decl = statement.substr(pos);
            if (std::regex_search(decl, m, name)) {
                names.insert(m[1]);
            }
        }
    }
    return names;
}

struct Exported {
    std::set<std::string> at_version;   // defined, at kVersion
    std::set<std::string> other;        // defined, anything else
};

Exported ExportedSymbols(const std::string &library)
{
    Exported result;
    std::string command = std::string(VYN_READELF) + " --dyn-syms -W '" + library + "'";
    FILE *pipe = popen(command.c_str(), "r");
    // An empty result is enough to report this failure, because the test asserts that at_version
    // has entries.
    if (!pipe) {
        return result;
    }
    char line[4096];
    // The groups are type, bind, visibility, section index and name. In "12: 0000000000001130 42
    // FUNC GLOBAL DEFAULT 14 VYN_X@@V", group 2 is GLOBAL, group 4 is 14 and group 5 is the name
    // with its version. Heading lines don't match and are skipped.
    static const std::regex row(R"(^\s*\d+:\s+[0-9a-f]+\s+\d+\s+(\w+)\s+(\w+)\s+(\w+)\s+(\w+)\s+(\S+).*$)");
    while (fgets(line, sizeof(line), pipe)) {
        std::string text(line);
        // '.' doesn't match a newline, so a row that kept its line end would fail the full match.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        std::smatch sm;
        if (!std::regex_match(text, sm, row)) {
            continue;
        }
        std::string bind = sm[2], ndx = sm[4], symbol = sm[5];
        // UND rows are imports from other libraries, and LOCAL symbols can't be linked against
        // from outside.
        if (ndx == "UND" || bind == "LOCAL") {
            continue;
        }
        // The name ends at the first '@' and the version starts after the last one, so "name@V"
        // and "name@@V" split alike. A symbol without '@' gets an empty version and lands in
        // `other`.
        std::string base = symbol.substr(0, symbol.find('@'));
        std::string version = symbol.find('@') == std::string::npos ? "" :
                              symbol.substr(symbol.find_last_of('@') + 1);
        if (base == kVersion && ndx == "ABS") {
            continue;  // the version definition itself
        }
        if (version == kVersion) {
            result.at_version.insert(base);
        } else {
            result.other.insert(symbol);
        }
    }
    pclose(pipe);
    return result;
}

} // namespace

TEST(Exports, MatchThePublicHeadersExactly)
{
    std::set<std::string> declared = DeclaredFunctions();
    // This has to come before the insert below, after which the set could no longer be empty.
    ASSERT_FALSE(declared.empty());
    // The Java VM finds this entry point by name. The header scan collects VYN_ names, so it is
    // added by hand; the loops below then require it and accept it.
    declared.insert("JNI_OnLoad");

    Exported exported = ExportedSymbols(LibraryPath());
    ASSERT_FALSE(exported.at_version.empty()) << "no symbols at " << kVersion << " in " << LibraryPath();

    for (const auto &name : declared) {
        EXPECT_TRUE(exported.at_version.count(name)) << name << " is declared but not exported";
    }
    for (const auto &name : exported.at_version) {
        EXPECT_TRUE(declared.count(name)) << name << " is exported but not declared in include/";
    }
    for (const auto &name : exported.other) {
        ADD_FAILURE() << name << " is exported without the library's version";
    }
}
