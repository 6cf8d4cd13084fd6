#include "core/menubar/NumberedChoice.h"

void NumberedChoice::printed(QStringList items) {
    m_items = std::move(items);
    // The first list printed is the one the owner starts from.
    if (!m_seen) m_seen = m_items;
}

void NumberedChoice::seen() {
    m_seen = m_items;
}

NumberedChoice::Result NumberedChoice::choose(int number) {
    const QStringList before = m_seen.value_or(m_items);
    m_seen = m_items;
    if (number < 1 || number > m_items.size()) return {Verdict::outOfRange};
    const int index = number - 1;
    if (index >= before.size() || before.at(index) != m_items.at(index)) return {Verdict::stale};
    return {Verdict::chosen, index};
}
