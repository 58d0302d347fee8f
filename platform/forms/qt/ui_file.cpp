/*
 * Finds a Qt Designer .ui file and reads it into a tree of nodes with a flat list of its named
 * widgets. OpenFormSource locates the file and ReadUiFile passes one stream reader down through
 * ReadNode and ReadItem, which call each other for nested content. Each of them starts on an
 * element's start tag and, unless an error is raised, leaves the reader on its end tag, which the
 * callers' loops rely on. An error raised at any depth ends those loops and is checked once, after
 * the parse. The order of the control list defines the indexes by which controls are addressed.
 */
#include "platform/forms/qt/ui_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cstdlib>

#include "platform/forms/loader.h"

namespace platform::forms {
namespace {

// Widgets and layouts are read recursively: a form nested deeper than any that a person lays out
// is refused before it can exhaust the stack.
constexpr int kMaxDepth = 200;
// A layout's rows and columns, and the cells an item spans: a grid is as large as its farthest
// item, so a position far off would make the layout reserve cells past what memory holds.
constexpr int kMaxCells = 1000;

// Reads one <property> or <attribute>: the reader stands on its start element.
UiProperty ReadValue(QXmlStreamReader& xml) {
  UiProperty value;
  value.name = xml.attributes().value("name").toString();
  while (xml.readNextStartElement()) {
    // The type is the tag of the inner element: <number>5</number> gives type "number" and text
    // "5".
    value.type = xml.name().toString();
    if (value.type == u"size") {
      while (xml.readNextStartElement()) {
        const int number = xml.readElementText().toInt();
        // readElementText leaves the reader on the matching end tag, so the name is still that of
        // the element just read.
        if (xml.name() == u"width") value.width = number;
        if (xml.name() == u"height") value.height = number;
      }
    } else if (value.type == u"string" || value.type == u"bool" || value.type == u"number" ||
               value.type == u"enum" || value.type == u"set" || value.type == u"cstring") {
      value.text = xml.readElementText();
    } else {
      // An unknown element is skipped whole, otherwise the loop would take its children for
      // values.
      xml.skipCurrentElement();
    }
  }
  return value;
}

std::unique_ptr<UiNode> ReadNode(QXmlStreamReader& xml, UiNode::Kind kind, int depth);

// Reads a layout's <item>s into it.
void ReadItem(QXmlStreamReader& xml, UiNode* layout, int depth) {
  // Taken before the loop, since the reader leaves <item> at the first child. The position belongs
  // to the item but is stored on the child.
  const auto attributes = xml.attributes();
  const auto number = [&](const char* name, int fallback) {
    return attributes.hasAttribute(name) ? attributes.value(name).toInt() : fallback;
  };
  while (xml.readNextStartElement()) {
    std::unique_ptr<UiNode> child;
    if (xml.name() == u"widget")
      child = ReadNode(xml, UiNode::kWidget, depth + 1);
    else if (xml.name() == u"layout")
      child = ReadNode(xml, UiNode::kLayout, depth + 1);
    else if (xml.name() == u"spacer")
      child = ReadNode(xml, UiNode::kSpacer, depth + 1);
    else
      xml.skipCurrentElement();
    if (child == nullptr) continue;
    // -1 marks a position that is not given, as in box layouts.
    child->row = number("row", -1);
    child->column = number("column", -1);
    child->row_span = number("rowspan", 1);
    child->column_span = number("colspan", 1);
    // Positions run up to 999 and spans up to 1000: row 1000 is refused, a span of 1000 is not.
    if (child->row >= kMaxCells || child->column >= kMaxCells || child->row_span > kMaxCells ||
        child->column_span > kMaxCells) {
      // Raising an error makes further reads fail, so the whole recursion unwinds and ReadUiFile
      // reports it.
      xml.raiseError("a layout item lies too far off");
      return;
    }
    child->alignment = attributes.value("alignment").toString();
    layout->children.push_back(std::move(child));
  }
}

// Serves widgets, layouts and spacers alike; an attribute that the element lacks is left empty.
// The result is never null, even on an error, which is kept in the reader.
std::unique_ptr<UiNode> ReadNode(QXmlStreamReader& xml, UiNode::Kind kind, int depth) {
  auto node = std::make_unique<UiNode>();
  // The root is at depth 0 and each nested widget or layout adds 1, so 200 is still read and 201
  // is refused.
  if (depth > kMaxDepth) {
    xml.raiseError("widgets and layouts nested too deep");
    return node;
  }
  node->kind = kind;
  const auto attributes = xml.attributes();
  node->class_name = attributes.value("class").toString();
  node->name = attributes.value("name").toString();
  node->stretch = attributes.value("stretch").toString();
  node->row_stretch = attributes.value("rowstretch").toString();
  node->column_stretch = attributes.value("columnstretch").toString();
  while (xml.readNextStartElement()) {
    const auto tag = xml.name();
    if (tag == u"property") {
      node->properties.push_back(ReadValue(xml));
    } else if (tag == u"attribute") {
      node->attributes.push_back(ReadValue(xml));
    } else if (tag == u"widget" && kind == UiNode::kWidget) {
      node->children.push_back(ReadNode(xml, UiNode::kWidget, depth + 1));
    } else if (tag == u"layout" && kind == UiNode::kWidget) {
      node->children.push_back(ReadNode(xml, UiNode::kLayout, depth + 1));
    } else if (tag == u"item" && kind == UiNode::kLayout) {
      // Passes its own depth on unchanged, because ReadItem adds the 1 for the child.
      ReadItem(xml, node.get(), depth);
    } else {
      xml.skipCurrentElement();
    }
  }
  return node;
}

// Lists each widget before those inside it. A root holding group g with a inside, followed by b,
// gives root 0, g 1, a 2, b 3. A widget without a name gets no index, but the widgets inside it
// are still visited.
void CollectControls(const UiNode& node, UiForm* form) {
  for (const auto& child : node.children) {
    if (child->kind == UiNode::kWidget && !child->name.isEmpty())
      form->controls.push_back(child.get());
    CollectControls(*child, form);
  }
}

QString FromText(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

const UiProperty* UiNode::Property(QStringView property) const {
  for (const auto& p : properties)
    if (p.name == property) return &p;
  return nullptr;
}

const UiProperty* UiNode::Attribute(QStringView attribute) const {
  for (const auto& a : attributes)
    if (a.name == attribute) return &a;
  return nullptr;
}

// When names repeat, the first in list order wins. The root can be found too, at 0.
int UiForm::IndexOf(QStringView name) const {
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i]->name == name) return static_cast<int>(i);
  return -1;
}

// Writes to `form` only on success; on failure `error` is set and `form` is left as it was.
bool ReadUiFile(const QString& path, UiForm* form, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = path + ": " + file.errorString();
    return false;
  }
  QXmlStreamReader xml(&file);
  UiForm read;
  if (xml.readNextStartElement() && xml.name() == u"ui") {
    while (xml.readNextStartElement()) {
      // Only the first top-level widget becomes the form; a further one is skipped.
      if (xml.name() == u"widget" && read.root == nullptr) {
        read.root = ReadNode(xml, UiNode::kWidget, 0);
      } else if (xml.name() == u"tabstops") {
        while (xml.readNextStartElement()) read.tab_stops << xml.readElementText();
      } else {
        xml.skipCurrentElement();
      }
    }
  }
  if (xml.hasError() || read.root == nullptr) {
    *error = path + ": " + (xml.hasError() ? xml.errorString() : QString("no form in the file"));
    return false;
  }
  // The root is control 0 even without a name, which the other code counts on.
  read.controls.push_back(read.root.get());
  // The list points to nodes that the tree holds through unique_ptr, so moving the form afterwards
  // leaves these pointers valid.
  CollectControls(*read.root, &read);
  *form = std::move(read);
  return true;
}

// The folder from the environment is tried first, so a form there hides one of the same name in
// the default folder. An empty variable counts as unset. The result is empty when no folder has
// the file.
QString FindFormSource(std::string_view source) {
  const QString file = FromText(source) + ".ui";
  QStringList folders;
  if (const char* forms = std::getenv("KESTRION_FORMS"); forms != nullptr && *forms != '\0')
    folders << QString::fromLocal8Bit(forms);
  folders << QString::fromStdString(FolderOf(reinterpret_cast<const void*>(&FindFormSource))) +
                 "/forms";
  for (const QString& folder : folders) {
    QString path = QDir(folder).filePath(file);
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

// `error` must not be null: each path that returns null writes the reason to it.
std::unique_ptr<UiForm> OpenFormSource(std::string_view source, std::string_view form,
                                       QString* error) {
  const QString path = FindFormSource(source);
  if (path.isEmpty()) {
    *error = "no form source " + FromText(source);
    return nullptr;
  }
  auto opened = std::make_unique<UiForm>();
  if (!ReadUiFile(path, opened.get(), error)) return nullptr;
  // A file holds one form, so the requested name has to match its root exactly.
  if (opened->root->name != FromText(form)) {
    *error = path + ": no form " + FromText(form);
    return nullptr;
  }
  return opened;
}

}  // namespace platform::forms
