// The application's answers to what the other parts of the program need of it.
#pragma once

class CSiteHost;

// Installs the services of the document, the view, the commands and the tools.
void RegisterAppServices();
// The application as the tool-interface site's host.
CSiteHost* AppSiteHost();
