#pragma once
// The browser's info panel: in the top area in place of the tagging panel, it shows one preset of the library, its
// name, author, notes, rating, date of the last save and the tags it carries, one a row. The panel changes nothing
// itself: edits of the author, the notes and the rating, a rename and a click on one of the tags are signals that
// the page and the controller act on.
//
// Threads: GUI thread only.

#include "browser/tagbrowser/BrowserPanelLook.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/TagPath.h"

#include <cstdint>
#include <deque>
#include <string>

namespace MV::MGL {
class LabelControl;
class ListControl2;
class SelectorControl;
class TextEditControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

class TV4BrowserController;

class TV4BrowserPresetInfoForm final : public MGL::SubFormControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TV4BrowserPresetInfoForm";
    static constexpr std::uint32_t kFormId = 37;
    enum ControlId : std::int32_t {
        kRating = 1,
        kTagList = 2,
        kTagListBackground = 4,
        kNameField = 11,
        kDateLabel = 17,
        kNotesField = 18,
        kTagListCaption = 19,
        kAuthorField = 26,
    };
    // Between a row's tag levels: two spaces, ">", three spaces.
    static constexpr std::u16string_view kLevelSeparator = u"  >   ";

    TV4BrowserPresetInfoForm();

    // The end of an edit of the name, the author or the notes, with the item shown and the new text.
    GP::EventSignaling<MV::DB::Item, std::u16string> NameChanged;
    GP::EventSignaling<MV::DB::Item, std::u16string> AuthorChanged;
    GP::EventSignaling<MV::DB::Item, std::u16string> CommentChanged;
    // The rating control was let go: 0 to 5 stars.
    GP::EventSignaling<MV::DB::Item, int> RatingChanged;
    // One of the preset's tags was clicked; an empty path asks for the tag selection to be cleared.
    GP::EventSignaling<MV::DB::TagPath> TagClicked;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    void SetController(TV4BrowserController* c) { controller = c; }
    // Fills every field from the item; what cannot be read shows empty, a missing rating as none.
    void ShowItem(MV::DB::Item item);
    void RefreshShownItem();
    [[nodiscard]] MV::DB::Item GetShownItem() const { return shownItem; }
    // With select, the user edits the name from here on (the field takes input only then).
    void SetNameText(const std::u16string& text, bool select);
    // The panel's least useful height: the fields and three rows of tags.
    [[nodiscard]] std::int32_t GetMinimumHeight() const;
    // Fits the panel to the height bottom - top; the tag list takes what is left below the fields.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);

    [[nodiscard]] std::u16string GetName() const { return fields.Name(); }
    [[nodiscard]] std::u16string GetAuthor() const { return fields.Author(); }
    [[nodiscard]] std::u16string GetComment() const { return fields.Comment(); }
    [[nodiscard]] std::u16string GetDateText() const { return fields.DateText(); }
    [[nodiscard]] float GetRatingValue() const { return fields.RatingValue(); }
    [[nodiscard]] MGL::ListControl2* GetTagList() const { return tagList; }
    // The tag path of each row of the tag list, in row order.
    [[nodiscard]] const std::deque<MV::DB::TagPath>& GetTagPaths() const { return tagPaths; }

    // The rating a released control gives: the nearest whole star (a half goes to the even one), none at or below a
    // tenth of a star, at most five.
    [[nodiscard]] static int RatingOf(float value);
    // A tag row's text: the root-level tag, then the first and second level behind the separator.
    [[nodiscard]] static std::u16string RowText(const MV::DB::TagPath& path);

private:
    // The width of the list's one column, beside its scroll bar when that shows.
    void FitTagColumn();
    void OnRatingReport(const void* data);
    void OnTagListReport(std::uint32_t code, const void* data);

    MV::DB::Item shownItem;
    TV4BrowserController* controller = nullptr;
    PresetFields fields;
    MGL::ListControl2* tagList = nullptr;
    MGL::Control* tagListBackground = nullptr;
    std::deque<MV::DB::TagPath> tagPaths;
    MV::DB::TagPath activeTagPath;
};

} // namespace MV::TAV::GUI
