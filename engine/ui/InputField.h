// A one-line text field: a click (or Tab) focuses it, typed text from the backend goes in,
// Backspace removes the last character, Enter or a press elsewhere ends the edit (onEndEdit).
#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, IntegerNumber };

    ContentType contentType = ContentType::Standard;
    // Most characters kept; 0 for no limit.
    int characterLimit = 0;
    Ref<Text> textComponent;
    // Shown while the field is empty.
    Ref<Text> placeholder;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Replaces the text (filtered like typing) and fires onValueChanged when it changed.
    void SetText(const std::string& value);
    bool isEditing() const { return editing_; }
    // Ends the edit as Enter does.
    void DeactivateInputField();

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override { Select(); }
    void OnTextInput(const std::string& utf8) override;
    bool OnFocusedKey(Key key) override;
    bool CapturesArrows() const override { return true; }
    void OnFocusGained() override;
    void OnFocusLost() override;

protected:
    void Awake() override;

private:
    // The text after appending what was typed, characters the content type refuses left out.
    std::string Accept(const std::string& current, const std::string& typed) const;
    void Show();
    std::string text_;
    bool editing_ = false;
};

}  // namespace Engine
