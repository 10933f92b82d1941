// Editing a one-line field: what typing may add, and when an edit ends.
#include "engine/ui/InputField.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {
// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte accented letter
// counts once.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    Show();
}

std::string InputField::Accept(const std::string& current, const std::string& typed) const {
    std::string out = current;
    std::size_t count = CodePoints(out);
    std::size_t i = 0;
    while (i < typed.size()) {
        // Takes a lead byte together with its continuation bytes, so a character is accepted or
        // refused whole.
        std::size_t next = i + 1;
        while (next < typed.size() && (static_cast<unsigned char>(typed[next]) & 0xC0) == 0x80) ++next;
        const std::string ch = typed.substr(i, next - i);
        i = next;
        const auto lead = static_cast<unsigned char>(ch[0]);
        if (lead < 0x20 || lead == 0x7F) continue;  // control characters never enter a field
        if (contentType == ContentType::IntegerNumber) {
            const bool digit = ch.size() == 1 && lead >= '0' && lead <= '9';
            // A minus is taken only as the very first character: "1-2" becomes "12". A lone "-" is
            // kept, so the text of a number field need not parse as a number.
            const bool sign = ch == "-" && out.empty();
            if (!digit && !sign) continue;
        }
        // Only additions are limited; current text already over the limit is returned uncut.
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        out += ch;
        ++count;
    }
    return out;
}

void InputField::SetText(const std::string& value) {
    // Filtering starts from empty, so the value replaces the text, and one that is refused
    // entirely clears the field. The field need not be in an edit.
    const std::string filtered = Accept("", value);
    if (filtered == text_) return;
    text_ = filtered;
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::Show() {
    if (Text* t = textComponent.Get()) t->text = text_;
    if (Text* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!editing_ || !IsInteractable()) return;
    const std::string next = Accept(text_, utf8);
    if (next == text_) return;
    text_ = next;
    Show();
    onValueChanged.Invoke(text_);
}

bool InputField::OnFocusedKey(Key key) {
    switch (key) {
        case Key::Backspace:
            if (editing_ && !text_.empty()) {
                // Steps back to the lead byte of the last character. For "a" plus a two-byte
                // letter, cut goes from 2 to 1 and "a" remains.
                std::size_t cut = text_.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
                text_.erase(cut);
                Show();
                onValueChanged.Invoke(text_);
            }
            return true;
        case Key::Enter:
            DeactivateInputField();
            return true;
        case Key::Space:
            return true;  // arrives as typed text
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            return true;
        default:
            return false;
    }
}

void InputField::DeactivateInputField() {
    // An edit still open without focus is ended directly, so onEndEdit fires on either path.
    if (IsFocused())
        EventSystem::Of(world()).ClearFocus();  // ends the edit through OnFocusLost
    else if (editing_)
        OnFocusLost();
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) Select();
}

// A field that is not interactable may gain focus without starting an edit, and OnTextInput then
// ignores typing.
void InputField::OnFocusGained() { editing_ = IsInteractable(); }

void InputField::OnFocusLost() {
    // Fires onEndEdit once per edit. The flag is cleared before the call, so a listener that ends
    // the edit again finds nothing to do.
    if (!editing_) return;
    editing_ = false;
    onEndEdit.Invoke(text_);
}

}  // namespace Engine
