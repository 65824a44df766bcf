#pragma once

// Factories of the markdown family: Markdown documents with highlighted code blocks.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createMarkdownControl(ControlWidget *widget);
