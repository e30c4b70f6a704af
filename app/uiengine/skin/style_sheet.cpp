// The style sheet's parser and its application to UI XML trees (see style_sheet.h).
//
// Parsing runs over the whole text in steps: variables are replaced (before comments go, so a definition
// inside a comment still counts), braces and line breaks are turned into one line per rule
// ("selector = declarations"), comments are cut, and each line becomes a rule. Matching a descendant
// selector walks up from the node and takes the nearest fitting ancestor for each step, without
// backtracking.
#include "app/uiengine/skin/style_sheet.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/skin/ui_xml.h"

namespace {

constexpr std::string_view kLandscapeStyleSheet = ":Landscape";
constexpr std::string_view kImportant = "!important";
constexpr std::string_view kSpacedImportant = " !important";
// After the braces are rewritten, a rule's line joins selector and declarations with this.
constexpr char kRuleJoin = '=';

bool IsWordChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlankOrTab(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrTab(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

DString ToDString(std::string_view s) {
    DString d;
    if (!s.empty()) d.strncpy(s.data(), int(s.size()));
    return d;
}

// Replaces every whole-word occurrence of name by value, left to right, never inside a replacement.
// False, with the text unchanged, when the result would pass the size bound.
bool ReplaceWholeWord(std::string& text, const std::string& name, const std::string& value, int64_t maxBytes) {
    if (name.empty() || name == value) return true;
    // Most names a sheet defines occur only as parts of longer names or not at all: find a whole-word
    // use before copying the text.
    size_t at = text.find(name);
    while (at != std::string::npos &&
           !((at == 0 || !IsWordChar(static_cast<unsigned char>(text[at - 1]))) &&
             (at + name.size() >= text.size() || !IsWordChar(static_cast<unsigned char>(text[at + name.size()])))))
        at = text.find(name, at + 1);
    if (at == std::string::npos) return true;
    size_t count = 0;
    // A word before a match is judged on the text as edited so far: a replacement ending in a word
    // character blocks a match right after it, as the edit in place would.
    std::string out;
    size_t from = 0;
    at = text.find(name);
    const int64_t growth = int64_t(value.size()) - int64_t(name.size());
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        const bool before = !out.empty() && IsWordChar(static_cast<unsigned char>(out.back()));
        const bool after =
            at + name.size() < text.size() && IsWordChar(static_cast<unsigned char>(text[at + name.size()]));
        if (!before && !after) {
            ++count;
            if (growth > 0 && int64_t(text.size()) + growth * int64_t(count) > maxBytes) return false;
            out += value;
            from = at + name.size();
        } else {
            out += text[at];
            from = at + 1;
        }
        at = text.find(name, from);
    }
    if (count == 0) return true;
    out.append(text, from, std::string::npos);
    text.swap(out);
    return true;
}

// Step 1: "$name: value;" at a line start defines a variable; the definition goes and its name is
// replaced as a whole word in the whole text.
void ReplaceVariables(std::string& text) {
    const int64_t maxBytes = int64_t(text.size()) + TPDAUIEngineStyleSheet::kMaxVariableGrowth;
    size_t search = 0;
    for (int defined = 0; defined < TPDAUIEngineStyleSheet::kMaxVariables; ++defined) {
        size_t dollar = std::string::npos;
        for (size_t i = text.find('$', search); i != std::string::npos; i = text.find('$', i + 1)) {
            if (i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n') {
                dollar = i;
                break;
            }
        }
        if (dollar == std::string::npos) return;
        const size_t colon = text.find(':', dollar);
        if (colon == std::string::npos) return;
        const size_t semicolon = text.find(';', colon);
        if (semicolon == std::string::npos) return;
        const std::string name(TrimBlanks(std::string_view(text).substr(dollar, colon - dollar)));
        const std::string value(TrimBlanks(std::string_view(text).substr(colon + 1, semicolon - colon - 1)));
        text.erase(dollar, semicolon - dollar + 1);
        if (!ReplaceWholeWord(text, name, value, maxBytes)) return;
        search = dollar + 1;
    }
}

// Step 4: comments go; an unclosed one cuts the text. One pass, which also catches a "/*" that the
// removal of a comment makes out of the characters around it.
void CutComments(std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t commentBody = std::string::npos;
        if (text[i] == '*' && !out.empty() && out.back() == '/') {
            out.pop_back();
            commentBody = i + 1;
        } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            commentBody = i + 2;
        }
        if (commentBody == std::string::npos) {
            out += text[i++];
            continue;
        }
        const size_t end = text.find("*/", commentBody);
        if (end == std::string::npos) break;
        i = end + 2;
    }
    text.swap(out);
}

// Splits at any of the separators, except inside double quotes; empty pieces are dropped.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, const char* separators) {
    std::vector<std::string_view> pieces;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || !std::strchr(separators, c) || c == 0) continue;
        if (i > start) pieces.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

void EraseFirst(std::string& s, std::string_view what) {
    const size_t at = s.find(what);
    if (at != std::string::npos) s.erase(at, what.size());
}

std::vector<TPDAUIEngineStyleSheet::Declaration> ParseDeclarations(std::string_view text) {
    std::vector<TPDAUIEngineStyleSheet::Declaration> out;
    for (std::string_view piece : SplitOutsideQuotes(text, ";")) {
        piece = TrimSpaces(piece);
        const size_t colon = piece.find(':');
        if (piece.empty() || colon == std::string_view::npos) continue;
        std::string value(piece.substr(colon + 1));
        TPDAUIEngineStyleSheet::Declaration d;
        if (value.find(kImportant) != std::string::npos) {
            EraseFirst(value, kSpacedImportant);
            EraseFirst(value, kImportant);
            d.important = true;
        }
        d.name = ToDString(piece.substr(0, colon));
        d.value = ToDString(value);
        out.push_back(std::move(d));
    }
    return out;
}

// The value of the node's first attribute whose name begins with prefix (the XML model's rule); "" when none.
const char* AttributeValue(const TPDAUIEngineXml& node, const char* prefix, size_t length) {
    for (int i = 0; i < node.attributes.Count(); ++i) {
        const TPDAUIEngineXml::TAttribute* a = node.attributes[i];
        if (std::strncmp(a->name.c_str(), prefix, length) == 0) return a->value.c_str();
    }
    return "";
}

// What one node offers to the selectors: its tag, and its "id" and "class" attributes. The texts belong to
// the node, whose attributes do not change while the keys are in use (a node is styled before its
// children are matched).
struct NodeKeys {
    const char* tag;
    const char* id;
    const char* className;

    explicit NodeKeys(const TPDAUIEngineXml* n)
        : tag(n->name.c_str()), id(AttributeValue(*n, "id", 2)), className(AttributeValue(*n, "class", 5)) {}
};

bool SameOrAny(const DString& wanted, const char* actual) {
    const char* w = wanted.c_str();
    return !*w || std::strcmp(w, actual) == 0;
}

bool Fits(const TPDAUIEngineStyleSheet::SelectorItem& s, const NodeKeys& keys, bool landscape) {
    if (s.landscape && !landscape) return false;
    return SameOrAny(s.tag, keys.tag) && SameOrAny(s.id, keys.id) && SameOrAny(s.className, keys.className);
}

// ancestors: the node's ancestors, the root first.
bool Matches(const TPDAUIEngineStyleSheet::Rule& rule, const NodeKeys& node, const std::vector<NodeKeys>& ancestors,
             bool landscape) {
    const int n = rule.selectors.Count();
    if (n == 0 || !Fits(*rule.selectors[n - 1], node, landscape)) return false;
    int above = int(ancestors.size()); // ancestors[above - 1] is the next one up
    for (int k = n - 2; k >= 0; --k) {
        const TPDAUIEngineStyleSheet::SelectorItem& s = *rule.selectors[k];
        while (above > 0 && !Fits(s, ancestors[above - 1], landscape))
            --above;
        if (above == 0) return false;
        --above; // the next step searches above the ancestor just taken
    }
    return true;
}

void ApplyToNode(const VectorPO<TPDAUIEngineStyleSheet::Rule>& rules, TPDAUIEngineXml& node,
                 const std::vector<NodeKeys>& ancestors, bool landscape) {
    const NodeKeys keys(&node);
    std::vector<const TPDAUIEngineStyleSheet::Declaration*> normal, important;
    for (int r = 0; r < rules.Count(); ++r) {
        const TPDAUIEngineStyleSheet::Rule& rule = *rules[r];
        if (rule.parsed.empty() || !Matches(rule, keys, ancestors, landscape)) continue;
        for (const TPDAUIEngineStyleSheet::Declaration& d : rule.parsed) {
            if (d.important) {
                important.push_back(&d);
            } else if (!node.HasAttribute(d.name.c_str())) {
                normal.push_back(&d);
            }
        }
    }
    if (important.empty() && normal.empty()) return;
    // Room for all at once: a list growing by its small step would copy itself once per few pairs.
    node.attributes.Reserve(node.attributes.Count() + int(important.size() + normal.size()));
    for (const TPDAUIEngineStyleSheet::Declaration* d : important)
        node.AddAttribute(d->name.c_str(), d->value.c_str());
    for (size_t i = 0; i < normal.size(); ++i) {
        auto* attribute = new TPDAUIEngineXml::TAttribute;
        attribute->name = normal[i]->name;
        attribute->value = normal[i]->value;
        node.attributes.Inserta(attribute, int(i));
    }
}

} // namespace

void TPDAUIEngineStyleSheet::Parse(const char* source) {
    std::string text = source ? source : "";
    ReplaceVariables(text);
    rules.Vacia();
    for (char& c : text) {
        if (c == '\r' || c == '\t') {
            c = ' ';
        } else if (c == '\n') {
            c = ' ';
        } else if (c == '{') {
            c = kRuleJoin;
        } else if (c == '}') {
            c = '\n';
        }
    }
    CutComments(text);

    // Lines made from the selectors after a comma are appended and worked through in turn.
    std::vector<std::string> appended;
    const std::vector<std::string_view> lines = SplitOutsideQuotes(text, "\n\r");
    const size_t original = lines.size();
    for (size_t index = 0; index < original + appended.size(); ++index) {
        // A copy: the selectors after a comma are pushed onto appended, which may move its strings.
        const std::string current(index < original ? lines[index] : std::string_view(appended[index - original]));
        const std::string_view line = TrimBlanks(current);
        const size_t join = line.find(kRuleJoin);
        std::string_view selector, declarations;
        if (join != std::string_view::npos) {
            selector = line.substr(0, join);
            declarations = line.substr(join + 1);
        }
        if (selector.find(',') != std::string_view::npos) {
            const std::vector<std::string_view> parts = SplitOutsideQuotes(selector, ",");
            selector = parts.empty() ? std::string_view() : parts[0];
            for (size_t p = 1; p < parts.size(); ++p) {
                std::string more(parts[p]);
                more += kRuleJoin;
                more += declarations;
                appended.push_back(std::move(more));
            }
        }
        selector = TrimBlanks(selector);
        declarations = TrimBlanks(declarations);
        if (selector.empty()) continue;
        AddRule(ToDString(selector), ToDString(declarations), int(index));
    }
}

void TPDAUIEngineStyleSheet::AddRule(const DString& selectorText, const DString& declarationText, int order) {
    auto rule = std::make_unique<Rule>();
    rule->declarations = declarationText;
    rule->order = order;
    const std::string selector(selectorText.c_str());
    // The simple selectors are the words between spaces.
    for (size_t start = 0; start < selector.size();) {
        size_t end = selector.find(' ', start);
        if (end == std::string::npos) end = selector.size();
        if (end == start) {
            ++start;
            continue;
        }
        if (rule->selectors.Count() >= kMaxSelectorParts) return;
        std::string simple = selector.substr(start, end - start);
        start = end;
        SelectorItem item;
        const size_t landscape = simple.find(kLandscapeStyleSheet);
        if (landscape != std::string::npos) {
            item.landscape = 1;
            simple.erase(landscape, kLandscapeStyleSheet.size());
            rule->specificity += 1;
        }
        const size_t hash = simple.find('#');
        if (hash != std::string::npos) {
            item.id = simple.c_str() + hash + 1;
            simple.erase(hash);
            rule->specificity += 100;
        }
        if (!simple.empty()) {
            const size_t dot = simple.find('.');
            if (dot != std::string::npos) {
                item.tag = ToDString(std::string_view(simple).substr(0, dot));
                item.className = simple.c_str() + dot + 1;
                rule->specificity += 11;
            } else {
                item.tag = simple.c_str();
                rule->specificity += 1;
            }
            item.tag.A_Minusculas();
        }
        rule->selectors.Inserta(&item);
    }
    rule->parsed = ParseDeclarations(std::string_view(declarationText.c_str(), size_t(declarationText.strlen())));
    rules.Inserta(rule.release());
}

void TPDAUIEngineStyleSheet::ApplyToXml(TPDAUIEngineXml* root) const {
    if (!root || rules.Count() == 0) return;
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    const bool landscape = settings && settings->landscape;
    // Depth first without recursion: frames hold each open node and its next child; ancestors the keys of
    // the open nodes, read after they were styled.
    struct Frame {
        TPDAUIEngineXml* node;
        int next;
    };
    std::vector<Frame> frames;
    std::vector<NodeKeys> ancestors;
    ApplyToNode(rules, *root, ancestors, landscape);
    frames.push_back({root, 0});
    ancestors.emplace_back(root);
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next >= top.node->children.Count()) {
            frames.pop_back();
            ancestors.pop_back();
            continue;
        }
        TPDAUIEngineXml* child = top.node->children[top.next++];
        ApplyToNode(rules, *child, ancestors, landscape);
        frames.push_back({child, 0});
        ancestors.emplace_back(child);
    }
}
