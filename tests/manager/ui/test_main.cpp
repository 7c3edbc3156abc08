/*
 * Runs every UI test through the shared UI fixture's runner and returns its exit code.
 */
#include "shell/ui/ui_fixture.h"

int main(int argc, char** argv) {
    return lx::ui::test::RunUiTests(argc, argv);
}
