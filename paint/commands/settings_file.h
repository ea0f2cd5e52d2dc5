// What reading one of the adjustment dialogs' settings files found.
#pragma once

enum class SettingsFileResult {
    Loaded,
    Foreign,   // another magic (or not even one): nothing changes, nothing is said
    Damaged,   // the dialog's own file, but not one it could have written: nothing changes
};
