/*
 * Ids of the test dialog templates and of two controls the tests address.
 */
#pragma once
#define IDD_PAGE_ONE 100
#define IDD_PAGE_TWO 101
#define IDD_PAGE_THREE 102
#define IDC_FIELD 1001
#define IDC_OPTION 1002
