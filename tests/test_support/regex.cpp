// The tests' regular expressions, on std::regex.
#include "test_support/regex.h"

#include <regex>

namespace test_support {

// Compiles an expression into a std::regex kept behind a type the header only declares, so the
// std::regex templates are instantiated in this source alone. The match and search functions run
// the std algorithm on that object; those that report groups copy them into a RegexMatch, which
// owns its strings and outlives the searched text.
struct Regex::Compiled {
    std::regex re;
};

Regex::Regex(const std::string& expression) : compiled_(new Compiled{std::regex(expression)}) {}
// Defaulted here, where Compiled is complete: the unique_ptr has to delete it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

namespace {

// The groups of a std::smatch, each with its place in the text that was searched.
RegexMatch CopyMatch(const std::smatch& m) {
    RegexMatch out;
    out.groups.resize(m.size());
    for (size_t i = 0; i < m.size(); ++i) {
        out.groups[i].text = m[i].str();
        out.groups[i].matched = m[i].matched;
        // std::smatch places an unmatched group at the end of the text; 0 is stored instead.
        out.groups[i].position = m[i].matched ? size_t(m.position(i)) : 0;
    }
    return out;
}

} // namespace

const RegexGroup& RegexMatch::operator[](size_t i) const {
    // Static because a reference is returned.
    static const RegexGroup kUnmatched;
    return i < groups.size() ? groups[i] : kUnmatched;
}

bool RegexMatches(const std::string& text, const Regex& re) {
    return std::regex_match(text, re.Get().re);
}

bool RegexMatches(const std::string& text, RegexMatch& match, const Regex& re) {
    std::smatch m;
    const bool found = std::regex_match(text, m, re.Get().re);
    // A failed match clears groups left by an earlier call.
    match = found ? CopyMatch(m) : RegexMatch();
    return found;
}

bool RegexFinds(const std::string& text, const Regex& re) {
    return std::regex_search(text, re.Get().re);
}

bool RegexFinds(const std::string& text, RegexMatch& match, const Regex& re) {
    std::smatch m;
    const bool found = std::regex_search(text, m, re.Get().re);
    match = found ? CopyMatch(m) : RegexMatch();
    return found;
}

std::string RegexReplace(const std::string& text, const Regex& re, const std::string& format) {
    return std::regex_replace(text, re.Get().re, format);
}

RegexIterator::RegexIterator(const std::string& text, const Regex& re) {
    auto matches = std::make_shared<std::vector<RegexMatch>>();
    // The std iterator points into text and re; copying every match now frees the result from
    // both.
    for (std::sregex_iterator it(text.begin(), text.end(), re.Get().re), end; it != end; ++it)
        matches->push_back(CopyMatch(*it));
    matches_ = std::move(matches);
}

} // namespace test_support
