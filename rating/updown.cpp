/*
 * Two auto-repeating arrow buttons split the widget into upper and lower halves. Each click steps
 * from the number the associated edit shows, clamps the result to Min..Max, writes it back into
 * the edit and then emits clicked.
 */
#include "rating/updown.h"

#include "engine/base/numbers.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAutoRepeat(true);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    for (QToolButton* b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(7, 7));
    }
    connect(m_up, &QToolButton::clicked, this, [this] { click(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { click(false); });
    resize(16, 24);
}

void TUpDown::setPosition(int v)
{
    if (m_min <= m_max)
        v = std::clamp(v, m_min, m_max);
    m_position = v;
}

int TUpDown::Position() const
{
    if (m_associate) {
        if (const auto shown = StrToInt(m_associate->text())) {
            const int v = static_cast<int>(*shown);
            // When Min > Max, clamping is off, here and in setPosition.
            return m_min <= m_max ? std::clamp(v, m_min, m_max) : v;
        }
    }
    return m_position;
}

void TUpDown::click(bool up)
{
    // The edit may have been typed into since the last click: step from
    // what it shows.
    const int base = Position();
    setPosition(up ? base + m_increment : base - m_increment);
    if (m_associate)
        m_associate->setText(IntToStr(m_position));
    emit clicked(up);
}

void TUpDown::resizeEvent(QResizeEvent*)
{
    // For example, height 25 gives the up button 12 pixels and the down button 13 from y 12, so an
    // odd pixel goes to the lower button.
    const int h = height() / 2;
    m_up->setGeometry(0, 0, width(), h);
    m_down->setGeometry(0, h, width(), height() - h);
}
