#pragma once
// An up-down control: two small arrow buttons beside an edit. It keeps a
// position between Min and Max and follows what the associated edit shows;
// a click moves the position by Increment and writes it into the edit, which
// fires the edit's change handler as typing would. Setting Min, Max or
// Position from code fires nothing.
#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    // The number the associated edit shows (within Min..Max) when it shows
    // one, else the last position set or clicked.
    int Position() const;
    int Increment() const { return m_increment; }
    void setMin(int v) { m_min = v; }
    void setMax(int v) { m_max = v; }
    // Clamped to Min..Max (when Min <= Max).
    void setPosition(int v);
    void setIncrement(int v) { m_increment = v > 0 ? v : 1; }

    // The edit that shows the position.
    void setAssociate(QLineEdit* edit) { m_associate = edit; }
    QLineEdit* associate() const { return m_associate; }

    // What a click on an arrow does (tests run it as the user would).
    void click(bool up);

signals:
    // After a click has moved the position and written the edit.
    void clicked(bool up);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QLineEdit* m_associate = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_increment = 1;
};
