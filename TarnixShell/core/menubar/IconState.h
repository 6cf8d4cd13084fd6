#pragma once

// What the menu-bar icon shows, in the order of the status table.
enum class IconState { plain, serving, alert, attention, paused };
