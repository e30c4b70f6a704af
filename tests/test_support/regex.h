// Regular expressions for the tests that look for text in sources, skins, files and drawn texts: std::regex's
// ECMAScript grammar and its matching, compiled once in the test helpers. Under the sanitizers std::regex's
// templates take about six CPU-seconds to compile in every test source that uses them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// A compiled expression (std::regex).
class Regex {
public:
    explicit Regex(const std::string& expression);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    struct Compiled;
    const Compiled& Get() const { return *compiled_; }

private:
    std::unique_ptr<Compiled> compiled_;
};

// One group of a match: its text, where it starts in the text searched, and whether it took part in the
// match (std::ssub_match).
struct RegexGroup {
    std::string text;
    size_t position = 0;
    bool matched = false;

    const std::string& str() const { return text; }
    operator const std::string&() const { return text; }
};

// A match (std::smatch): group 0 is the whole match; a group past the last is empty and unmatched.
struct RegexMatch {
    std::vector<RegexGroup> groups;

    const RegexGroup& operator[](size_t i) const;
    std::string str(size_t i = 0) const { return (*this)[i].text; }
    size_t position(size_t i = 0) const { return (*this)[i].position; }
    size_t length(size_t i = 0) const { return (*this)[i].text.size(); }
    size_t size() const { return groups.size(); }
    bool empty() const { return groups.empty(); }
};

// The whole text matches (std::regex_match).
bool RegexMatches(const std::string& text, const Regex& re);
bool RegexMatches(const std::string& text, RegexMatch& match, const Regex& re);
// Some part of the text matches; match is the first such part (std::regex_search).
bool RegexFinds(const std::string& text, const Regex& re);
bool RegexFinds(const std::string& text, RegexMatch& match, const Regex& re);
// Every match replaced by the format, "$1" and the like (std::regex_replace).
std::string RegexReplace(const std::string& text, const Regex& re, const std::string& format);

// The matches of the expression in a whole text, in order (std::sregex_iterator); a default-made iterator is
// the end. The matches are all found when the iterator is made.
class RegexIterator {
public:
    RegexIterator() = default;
    RegexIterator(const std::string& text, const Regex& re);

    const RegexMatch& operator*() const { return (*matches_)[at_]; }
    const RegexMatch* operator->() const { return &(*matches_)[at_]; }
    RegexIterator& operator++() {
        ++at_;
        return *this;
    }
    bool operator==(const RegexIterator& other) const {
        return AtEnd() == other.AtEnd() && (AtEnd() || at_ == other.at_);
    }
    bool operator!=(const RegexIterator& other) const { return !(*this == other); }

private:
    bool AtEnd() const { return !matches_ || at_ >= matches_->size(); }

    std::shared_ptr<const std::vector<RegexMatch>> matches_;
    size_t at_ = 0;
};

} // namespace test_support
