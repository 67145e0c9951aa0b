// Resource and control identifiers, shared by the resource script and the code.
#pragma once

#define IDD_MAIN 100

// Play and Stop are the dialog's IDOK and IDCANCEL, so Enter plays and Esc stops.
#define IDC_PLAY 1
#define IDC_STOP 2
#define IDC_NOTICE 101
#define IDC_LINK 102
#define IDC_RINGTONE 103
#define IDC_EXPORT 104
#define IDC_TEMPO 105

#define IDB_PLAY 106
#define IDB_STOP 107
#define IDI_APP 108
#define IDCUR_HAND 109
