#ifndef RES_RESOURCE_H
#define RES_RESOURCE_H

// Resource numbers of the program, shared by the resource script and the code.

#define IDD_MAIN 101          // the main dialog
#define IDI_APP 102           // the program file's icon
#define IDC_START_WIZARD 1000 // the dialog's only button

#endif
