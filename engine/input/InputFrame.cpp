/*
 * Stores the names of axes and buttons beside their values, with one index serving both vectors.
 * SetNames fixes that layout and zeroes the values; the readers by name then search it and fall
 * back to 0 for an absent name.
 */
#include "engine/input/InputFrame.h"

#include <algorithm>

namespace Engine {

namespace {
int IndexOf(const std::vector<std::string>& names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// `out` is cleared first, so it must not be the same vector as `names`. Jump, Fire, Jump becomes
// Jump, Fire, so indices can differ from those of the input.
void AddUnique(std::vector<std::string>& out, const std::vector<std::string>& names)
{
    out.clear();
    for (const std::string& n : names) {
        if (IndexOf(out, n) < 0) out.push_back(n);
    }
}
} // namespace

void InputFrame::SetNames(const std::vector<std::string>& axes, const std::vector<std::string>& buttons)
{
    AddUnique(m_axisNames, axes);
    AddUnique(m_buttonNames, buttons);
    m_axes.assign(m_axisNames.size(), 0.0f);
    m_buttons.assign(m_buttonNames.size(), 0);
}

void InputFrame::Clear()
{
    std::fill(m_axes.begin(), m_axes.end(), 0.0f);
    std::fill(m_buttons.begin(), m_buttons.end(), std::uint8_t{0});
}

int InputFrame::FindAxis(std::string_view name) const
{
    return IndexOf(m_axisNames, name);
}

int InputFrame::FindButton(std::string_view name) const
{
    return IndexOf(m_buttonNames, name);
}

float InputFrame::GetAxisRaw(std::string_view name) const
{
    const int i = FindAxis(name);
    return i < 0 ? 0.0f : m_axes[static_cast<std::size_t>(i)];
}

std::uint8_t InputFrame::ButtonBitsOf(std::string_view name) const
{
    const int i = FindButton(name);
    return i < 0 ? 0 : m_buttons[static_cast<std::size_t>(i)];
}

} // namespace Engine
