// The key file of the keys manager (see keys_manager.h): "SvKeys.qxml" in the application-data folder,
// which the manager writes and the key selector page has saved; the program ships "SvKeys_D.qxml" as its
// default. An XML text read with the UI engine's lenient reader (attribute names match by prefix); only
// the root's direct children are read and the root's name is not compared.
//
//   element          attributes                                       meaning (default when missing)
//   keysDefinitions  (root, as written)
//   keysAtributes    shortLongTicksUmbral, pressedTicksUmbral          thresholds in ms (0); "keyAtributes"
//                                                                      is read too (older files)
//   keyReplace       from, to, comments                               key codes (0), text
//   keyDefinition    key, key2                                        key codes (0)
//                    when                                             a KeyWhenWord ("unpress" for others)
//                    onlyInPages                                      "*" or page ids with commas ("*")
//                    break, command, comments, editable, title,       flags "true"/"True" (false), texts
//                    commandAux
//
// Numbers are decimal and kept within 32 bits. Texts are written with '&', '"', '<' and '>' as entity
// references; the reader decodes "&lt;" and "&gt;" itself and "&quot;" and "&amp;" here.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/uiengine/input/keys_manager.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/file_name.h"
#include "base/known_folders.h"
#include "platform/file_system.h"

namespace {

constexpr char kRootElement[] = "keysDefinitions";
constexpr char kThresholdsElement[] = "keysAtributes";   // as written
constexpr char kThresholdsElementOld[] = "keyAtributes"; // as older writers named it
constexpr char kReplaceElement[] = "keyReplace";
constexpr char kDefinitionElement[] = "keyDefinition";
constexpr char kAllPages[] = "*";
// A key file is a few kilobytes; anything past this is not one.
constexpr int64_t kMaxKeyFileBytes = 64 * 1024 * 1024;
// The new file is written beside the old one under this suffix, then renamed over it.

// A decimal attribute within the 32-bit range (0 when missing or not a number).
int32_t ReadNumber(const TPDAUIEngineXml& node, const char* name) {
    const DString text = node.GetAttribute(name, "");
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return int32_t(n);
}

// The attribute's text with "&quot;" and "&amp;" decoded (one pass, so "&amp;quot;" gives "&quot;").
DString ReadText(const TPDAUIEngineXml& node, const char* name) {
    const DString raw = node.GetAttribute(name, "");
    const char* in = raw.c_str();
    if (!std::strchr(in, '&')) return raw;
    std::string out;
    out.reserve(std::strlen(in));
    while (*in) {
        if (std::strncmp(in, "&quot;", 6) == 0) {
            out += '"';
            in += 6;
        } else if (std::strncmp(in, "&amp;", 5) == 0) {
            out += '&';
            in += 5;
        } else {
            out += *in++;
        }
    }
    return DString(out.c_str());
}

// The text as an attribute value of the written file.
DString Escaped(const DString& text) {
    std::string out;
    for (const char* p = text.c_str(); *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += *p;
        }
    }
    return DString(out.c_str());
}

DString NumberText(int32_t n) {
    DString text;
    text << static_cast<int>(n);
    return text;
}

// Appends a new child of that name to parent and answers it.
TPDAUIEngineXml* AddElement(TPDAUIEngineXml& parent, const char* name) {
    auto* child = new TPDAUIEngineXml;
    child->name = name;
    parent.AppendChild(child);
    return child;
}

// Writes text to path through a new copy beside it (a fresh name made exclusively), which replaces path
// once it is whole and on disk.
bool WriteReplacing(const char* path, const DString& text) {
    std::string partial;
    orvan_platform::RemoveStaleTempsBeside(path);
    if (!orvan_platform::CreateTempBeside(path, false, partial)) return false;
    orvan_platform::SystemFile file;
    if (!file.Open(partial.c_str(), orvan_platform::SystemFile::kWrite, orvan_platform::SystemFile::kCreateAlways)) {
        orvan_platform::RemoveFile(partial.c_str());
        return false;
    }
    const int64_t n = text.strlen();
    bool ok = file.Write(text.c_str(), n) == n;
    ok = file.Close() && ok;
    ok = ok && orvan_platform::ReplaceFile(partial.c_str(), path);
    if (!ok) orvan_platform::RemoveFile(partial.c_str());
    return ok;
}

} // namespace

bool TPDAUIEngineKeysManager::LoadKeysDefinitions(const char* fileName) {
    std::string text;
    if (!fileName || !orvan_platform::ReadWholeFile(fileName, text, kMaxKeyFileBytes)) return false;
    TPDAUIEngineXml root;
    root.Parse(text.data()); // a broken file keeps what was read before the break

    for (int i = 0; i < root.children.Count(); ++i) {
        const TPDAUIEngineXml* child = root.children[i];
        if (child->name == kThresholdsElement || child->name == kThresholdsElementOld) {
            shortLongTicksUmbral = ReadNumber(*child, "shortLongTicksUmbral");
            pressedTicksUmbral = ReadNumber(*child, "pressedTicksUmbral");
        }
    }

    int replaceCount = 0, definitionCount = 0;
    for (int i = 0; i < root.children.Count(); ++i) {
        replaceCount += root.children[i]->name == kReplaceElement;
        definitionCount += root.children[i]->name == kDefinitionElement;
    }
    replacements.Vacia();
    definitions.Vacia();
    replacements.Reserve(replaceCount);
    definitions.Reserve(definitionCount);
    ++generation;
    for (int i = 0; i < root.children.Count(); ++i) {
        const TPDAUIEngineXml& node = *root.children[i];
        if (node.name == kReplaceElement) {
            TKeyReplace r;
            r.from = ReadNumber(node, "from");
            r.to = ReadNumber(node, "to");
            r.comments = ReadText(node, "comments");
            replacements.Inserta(&r);
        } else if (node.name == kDefinitionElement) {
            TKeyDefinition d;
            d.key = ReadNumber(node, "key");
            d.key2 = ReadNumber(node, "key2");
            d.when = KeyWhenOf(node.GetAttribute("when", "").c_str());
            d.onlyInPages = ReadText(node, "onlyInPages");
            // "*" stays the page list of every page; names get the comma each is looked up with.
            if (d.onlyInPages.IsEmpty()) {
                d.onlyInPages = kAllPages;
            } else if (d.onlyInPages != kAllPages) {
                d.onlyInPages << ",";
            }
            d.command = ReadText(node, "command");
            d.commandAux = ReadText(node, "commandAux");
            d.breakPass = node.GetAttributeBool("break", false);
            d.editable = node.GetAttributeBool("editable", false);
            d.comments = ReadText(node, "comments");
            d.title = ReadText(node, "title");
            definitions.Inserta(&d);
        }
    }
    return true;
}

bool TPDAUIEngineKeysManager::SaveKeysDefinitions(const char* fileName) {
    TPDAUIEngineXml root;
    root.name = kRootElement;
    TPDAUIEngineXml* thresholds = AddElement(root, kThresholdsElement);
    thresholds->AddAttribute("shortLongTicksUmbral", NumberText(shortLongTicksUmbral).c_str());
    thresholds->AddAttribute("pressedTicksUmbral", NumberText(pressedTicksUmbral).c_str());
    for (int i = 0; i < replacements.Count(); ++i) {
        const TKeyReplace& r = *replacements[i];
        TPDAUIEngineXml* node = AddElement(root, kReplaceElement);
        node->AddAttribute("from", NumberText(r.from).c_str());
        node->AddAttribute("to", NumberText(r.to).c_str());
        node->AddAttribute("comments", Escaped(r.comments).c_str());
    }
    for (int i = 0; i < definitions.Count(); ++i) {
        const TKeyDefinition& d = *definitions[i];
        TPDAUIEngineXml* node = AddElement(root, kDefinitionElement);
        node->AddAttribute("key", NumberText(d.key).c_str());
        node->AddAttribute("key2", NumberText(d.key2).c_str());
        const char* word = KeyWhenWord(d.when);
        if (*word) node->AddAttribute("when", word);
        // The page list as the reader takes it in: without the comma it appended.
        std::string pages = d.onlyInPages.c_str();
        if (!pages.empty() && pages.back() == ',') pages.pop_back();
        node->AddAttribute("onlyInPages", Escaped(DString(pages.c_str())).c_str());
        node->AddAttribute("break", d.breakPass ? "true" : "false");
        node->AddAttribute("command", Escaped(d.command).c_str());
        node->AddAttribute("comments", Escaped(d.comments).c_str());
        node->AddAttribute("editable", d.editable ? "true" : "false");
        node->AddAttribute("title", Escaped(d.title).c_str());
        node->AddAttribute("commandAux", Escaped(d.commandAux).c_str());
    }
    TStringNomFitx path(fileName ? fileName : "");
    if (!*path.nom_fitx_ext()) return false;
    TCarpetasConocidas::Set_Path_AppData(path);
    return WriteReplacing(path.nom_total(), root.ToString(0));
}
