#pragma once

#include <QComboBox>
#include <QPointer>
#include <functional>

namespace hvq
{

class LangManEngine;

// The flag selector: one entry (flag and name) per position of the engine's
// list. An empty position keeps its entry, so that positions match the
// engine's, but that entry is hidden and cannot be chosen.
// A user's choice first runs the click handler and then, when the handler
// agrees and the chosen language differs from the current one, switches the
// engine. Setting the position from code is not a user choice.
class LangFlagsCombo : public QComboBox
{
    Q_OBJECT
public:
    // Return false to keep the current language (for instance when the
    // choice could not be stored).
    using ClickHandler = std::function<bool()>;

    static constexpr QSize kDesignSize{131, 25};
    static constexpr QSize kFlagSize{24, 16};

    explicit LangFlagsCombo(QWidget *parent = nullptr);
    LangFlagsCombo(LangManEngine &engine, QWidget *parent);

    // Binds the selector to the engine and lists its languages.
    void setEngine(LangManEngine &engine);

    // Position of the selected entry, -1 when none is selected.
    int itemIndex() const { return currentIndex(); }
    // Selects the entry at position; a position outside the list, or an
    // empty one (its language file is missing), selects none.
    void setItemIndex(int position);
    // ISO code of the language at position, empty outside the list and for
    // an empty position.
    QString isoCode(int position) const;

    void setClickHandler(ClickHandler handler) { m_clickHandler = std::move(handler); }

private:
    void fill();
    void showPosition(int position, bool available);
    bool isChoosable(int position) const;
    void userChose(int position);

    QPointer<LangManEngine> m_engine;
    ClickHandler m_clickHandler;
};

} // namespace hvq
