// The paint program's tool-interface site: the SitePrivateData record with its nine
// callback suites, registered with the tool interface once at start-up. Every call of the
// program into the tool interface passes ToolSite() first.
#pragma once

#include <windows.h>

#include "qdapi.h"
#include "site_host.h"

// The record and its nine suite descriptors: they must stay at one address while the
// site is registered (the application keeps one as a member).
struct SiteRecord {
    SitePrivateData data;
    QNSiteSuite suites[QN_SITE_SUITES];
    QNSiteSuiteEx suite2;
    QNSiteSuiteEx suite3;
};

// Fills the record, remembers the host and registers the site (QNInitSitePrivateData);
// that call's result (nonzero: the start-up may go on).
int InitToolSite(SiteRecord* record, CSiteHost* host);
// QNFreeSitePrivateData; the host is forgotten.
void FreeToolSite();

// The registered site handle and its host (null before InitToolSite).
SitePrivateData* ToolSite();
CSiteHost* ToolSiteHost();

// The progress display's cancel test: removes up to 17 pending messages of this thread
// (without dispatching them) and reports whether one of them was the release of Esc.
BOOL CheckEscapeKey();

// Only fills the record (no registration): for tests of its layout.
void FillSiteRecord(SiteRecord* record);

// The callbacks that tests call directly, with the suites' signatures.
int WINAPI HostGetAppName(SitePrivateData* site, char* buffer, int size);
int WINAPI HostGetDocPathName(SitePrivateData* site, void* document, char* buffer, LONG_PTR ignored);
void WINAPI HostSetSelection(SitePrivateData* site, HWND window, QNFRG fragment, LONG_PTR ignored);
void WINAPI HostDeleteSelection(SitePrivateData* site, HWND window, LONG_PTR, LONG_PTR);
int WINAPI HostProgressStart(SitePrivateData* site, const char* text);
int WINAPI HostWriteProfileString(SitePrivateData* site, const char* section, const char* key, const char* text);
int WINAPI HostWriteProfileInt(SitePrivateData* site, const char* section, const char* key, int value);

// The size of the path buffer the tool interface hands to HostGetDocPathName.
constexpr int kSitePathBuffer = MAX_PATH;
// The progress text buffer of the application.
constexpr int kSiteProgressText = 256;
