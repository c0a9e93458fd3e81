// CodeWindow: the code that uses one dataref or command in each plug-in language, each with a
// button that copies it.
#pragma once

#include "twkplugin/src/ui/code_forms.h"
#include "twkplugin/src/ui/tool_window.h"

#include <memory>

namespace twk {

class CodeWindow final : public TWKWindow {
public:
    static std::shared_ptr<CodeWindow> create(std::shared_ptr<RefRecord> record);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override {}

    // Puts the code of one language on the clipboard.
    void copy(CodeLanguage language) const;

private:
    explicit CodeWindow(std::shared_ptr<RefRecord> record);

    std::shared_ptr<kolv::Window> window_;
    std::shared_ptr<RefRecord> record_;
};

} // namespace twk
