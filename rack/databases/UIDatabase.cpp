/*
 * Collects output peaks without locks and carries the editor's arrangement across editor windows
 * and saved states. While an editor is open, its arrangement is read from and written to directly.
 * When it goes, its elements are copied into the kept document, which feeds the next editor and
 * any state written meanwhile.
 */
#include "rack/databases/UIDatabase.h"

#include "components/framework/StateIO.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlCopy.h"

#include <cmath>

namespace MV::TAV::DB {

void UIDatabase::RaisePeak(int index, float level) {
    // The negated comparison also rejects NaN, for which every ordered comparison is false.
    if (index < 0 || index >= kPeakCount || !(std::fabs(level) >= 0.0f)) return;
    const float magnitude = std::fabs(level);
    float held = peaks[index].load(std::memory_order_relaxed);
    // A failed exchange reloads the held value, so the loop ends once that is high enough: with
    // 0.5 held, 0.3 stores nothing and -0.8 stores 0.8.
    while (magnitude > held && !peaks[index].compare_exchange_weak(held, magnitude, std::memory_order_relaxed)) {
    }
}

void UIDatabase::TakePeaks(float (&out)[kPeakCount], PeakReader reader) {
    unreadPeakSteps.store(0, std::memory_order_relaxed);
    float fresh[kPeakCount];
    // Reading and zeroing are one atomic step, so a peak raised just afterwards stays for the next
    // take.
    for (int i = 0; i < kPeakCount; ++i)
        fresh[i] = peaks[i].exchange(0.0f, std::memory_order_relaxed);
    peakReaders.Take(fresh, static_cast<int>(reader), out);
}

namespace {

// The child elements of from, copied below the root of a new document in to.
// Nothing is kept, and no document made, when from has no child elements.
void KeepChildren(const GP::XmlNode& from, GP::XmlDocument& to) {
    to.Release();
    GP::XmlNode child = from;
    GP::XmlNode root;
    // A successful FirstChildElement moves the cursor onto that child, which is why the copy loop
    // tests at its end.
    if (!child.FirstChildElement() || !to.Create("layout") || !to.GetRootElement(root)) return;
    do {
        (void)GP::AppendCopy(root, child);
    } while (child.NextSiblingElement());
}

void WriteChildren(const GP::XmlDocument& from, GP::XmlNode& parent) {
    GP::XmlNode child;
    if (!from.GetRootElement(child)) return;
    for (bool more = child.FirstChildElement(); more; more = child.NextSiblingElement())
        (void)GP::AppendCopy(parent, child);
}

} // namespace

void UIDatabase::SetEditorLayout(EditorLayout* layout) {
    if (layout == editorLayout) return;
    // The leaving editor must write its arrangement before the pointer changes, so that a direct
    // switch hands it to the next one.
    if (editorLayout != nullptr) {
        GP::XmlDocument left;
        GP::XmlNode root;
        if (left.Create("layout") && left.GetRootElement(root)) {
            editorLayout->WriteLayout(root);
            KeepChildren(root, keptLayout);
        }
    }
    editorLayout = layout;
    GP::XmlNode kept;
    if (editorLayout != nullptr && keptLayout.GetRootElement(kept)) editorLayout->ReadLayout(kept);
}

void UIDatabase::Write(GP::XmlNode& parent) const {
    GP::XmlNode element;
    if (!parent.AppendElement(u"uidatabase", nullptr, &element)) return;
    element.SetAttribute(u"scroll-position", GP::IntToWString(scrollPosition));
    element.SetAttribute(u"live-mode", liveMode ? u"true" : u"false");
    if (editorLayout != nullptr)
        editorLayout->WriteLayout(element);
    else
        WriteChildren(keptLayout, element);
}

void UIDatabase::Read(const GP::XmlNode& parent) {
    GP::XmlNode element;
    if (!GP::FindKeyedChild(parent, u"uidatabase", element)) return;
    std::u16string text;
    // Text that does not parse, or a value above the largest int, leaves the scroll position
    // unchanged.
    if (element.GetAttribute(u"scroll-position", text))
        if (const auto v = COMP::ParseUnsigned(text); v && *v <= 0x7fffffffu) scrollPosition = static_cast<int>(*v);
    if (element.GetAttribute(u"live-mode", text)) liveMode = text == u"true";
    KeepChildren(element, keptLayout);
    if (editorLayout != nullptr) editorLayout->ReadLayout(element);
}

} // namespace MV::TAV::DB
