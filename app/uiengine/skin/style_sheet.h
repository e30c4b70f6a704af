// TPDAUIEngineStyleSheet: the rules of the skin's style sheets "styles.css", kept in the skin settings
// record. The skin loader parses the sheets of "base", of the default skin and of the skin once (Parse);
// before a page or user control described in XML becomes elements, ApplyToXml adds the declarations of
// every matching rule to each node as attributes (compiled pages are never restyled). Owned by the skin
// settings record; UI thread only.
//
// The sheet language:
//   $name: value;            at a line start: a variable, replaced as a whole word everywhere
//   /* ... */                a comment (an unclosed one drops the rest of the text)
//   sel, sel { n: v; ... }   a rule for each selector; "n: v !important" is an important declaration
//   tag.class#id:Landscape   a simple selector: each part optional; ":Landscape" only matches in landscape
//   a b c                    descendant selector: c has an ancestor b that has an ancestor a
// Weights (a rule's specificity is their sum): a tag alone 1, a class (with or without a tag) 11, an id 100,
// ":Landscape" 1. Rules are ordered by specificity, then by the index of their line in the sheet (a
// selector after a comma gets a line of its own at the end).
//
// The effect on a node, since elements apply their attributes in order and the last one wins: the last
// important declaration of the highest-ordered matching rule that has one; else the node's own attribute;
// else the normal declaration of the highest-ordered matching rule. Names and values are case-sensitive;
// only tag names are folded to lower case.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dstring.h"
#include "base/vectors.h"

class TPDAUIEngineXml;

class TPDAUIEngineStyleSheet {
public:
    // One simple selector; an empty text matches anything.
    struct SelectorItem {
        DString id;            // required "id" attribute
        DString tag;           // required tag name, lower case
        DString className;     // required "class" attribute
        uint8_t landscape = 0; // matches only while the screen is in landscape
    };

    // One declaration of a rule, split once when the sheet is parsed.
    struct Declaration {
        DString name;
        DString value;
        bool important = false;
    };

    struct Rule {
        VectorS<SelectorItem> selectors{4, 4}; // left to right; the last one matches the node itself
        DString declarations;                  // the text between the braces
        int32_t specificity = 0;
        int32_t order = 0;               // index of the rule's line in the sheet
        std::vector<Declaration> parsed; // declarations, in text order

        bool operator<(const Rule& other) const {
            return specificity != other.specificity ? specificity < other.specificity : order < other.order;
        }
        bool operator==(const Rule& other) const { return specificity == other.specificity && order == other.order; }
    };

    // Variable definitions worked through per sheet; the rest stay in the text as written. A skin
    // uses tens; the bound keeps a hostile sheet from costing a pass over the text per line.
    static constexpr int kMaxVariables = 1024;
    // How much longer than the sheet the variable replacements may make the text; a replacement that
    // would pass it ends the variable step (a variable holding itself twice doubles its uses at every
    // definition).
    static constexpr int64_t kMaxVariableGrowth = 8ll << 20;
    // Simple selectors one selector may hold; a longer one (no skin writes more than a few) gives no rule.
    static constexpr int kMaxSelectorParts = 256;

    TPDAUIEngineStyleSheet() = default;
    TPDAUIEngineStyleSheet(const TPDAUIEngineStyleSheet&) = delete;
    TPDAUIEngineStyleSheet& operator=(const TPDAUIEngineStyleSheet&) = delete;

    // Replaces all rules by those of the text. Text that does not form rules is dropped silently.
    void Parse(const char* text);
    // Adds the matching declarations to the node's attributes, then to its descendants, depth first in
    // document order. Reads the landscape flag of the skin settings at the time of the call.
    void ApplyToXml(TPDAUIEngineXml* node) const;
    // Deletes all rules.
    void Clear() { rules.Vacia(); }

    int RuleCount() const { return rules.Count(); }
    const Rule& RuleAt(int index) const { return *rules[index]; }

    VectorPO<Rule> rules{16, 16, true}; // sorted by (specificity, order), ascending

private:
    void AddRule(const DString& selector, const DString& declarations, int order);
};
