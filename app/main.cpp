// Start-up: choose the device, build the wavetable, run the dialog, release, exit with 0.
#include "app/main_dialog.h"
#include "app/resource.h"
#include "app/dialog_playback.h"
#include "app/dialog_sine_table.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    Instance = hInstance;
    FindWaveOutDevice();
    if (!BuildSineTable())
        return 0;
    DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    GlobalFree(SineTable);
    SineTable = nullptr;
    return 0;
}
