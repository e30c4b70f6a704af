// The rules of the skin's style sheets, kept in the skin settings record. Empty until style sheets are
// read: a sheet without rules changes no page. Owned by the skin settings record; UI thread.
#pragma once

class TPDAUIEngineXml;

class TPDAUIEngineStyleSheet {
public:
    TPDAUIEngineStyleSheet() = default;
    TPDAUIEngineStyleSheet(const TPDAUIEngineStyleSheet&) = delete;
    TPDAUIEngineStyleSheet& operator=(const TPDAUIEngineStyleSheet&) = delete;

    int RuleCount() const { return 0; }
    // Adds the declarations of the matching rules to the node and its descendants; none without rules.
    void ApplyToXml(TPDAUIEngineXml&) const {}
};
