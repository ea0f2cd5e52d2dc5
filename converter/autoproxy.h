// CQuilletDlgAutoProxy: the automation object "Quillet.Application". A client that
// creates it holds the converter: while it exists, closing the main dialog only hides it.
#pragma once

#include "framework.h"
#include "fwole.h"

class CQuilletDlg;

// The dispatch interface's identifier of the program's own.
extern const IID IID_IQuillet;

class CQuilletDlgAutoProxy : public CCmdTarget {
    DECLARE_DYNCREATE(CQuilletDlgAutoProxy)
public:
    CQuilletDlgAutoProxy();
    ~CQuilletDlgAutoProxy() override;

    CQuilletDlg* m_pDialog = nullptr;

    DECLARE_OLECREATE(CQuilletDlgAutoProxy)
    DECLARE_INTERFACE_MAP()
};
