// A small automation client of the batch converter: creates "Quillet.Application" through
// CoCreateInstance, asks its dispatch interface what it publishes, then holds the object
// until the test sets the release event, and lets it go.
//   quillet_client <results file> <ready event> <release event>
// The results file gets one line per step: "name value" (HRESULTs in hex).
#include <windows.h>
#include <ole2.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    FILE* out = fopen(argv[1], "w");
    if (!out)
        return 3;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !release)
        return 4;
    CoInitialize(nullptr);
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(L"Quillet.Application", &clsid);
    fprintf(out, "progid 0x%08lx\n", hr);
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        fprintf(out, "create 0x%08lx\n", hr);
    }
    if (dispatch) {
        UINT infos = 99;
        hr = dispatch->GetTypeInfoCount(&infos);
        fprintf(out, "typeinfo 0x%08lx %u\n", hr, infos);
        OLECHAR name[] = L"Convert";
        LPOLESTR names[] = {name};
        DISPID id = 0;
        hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        fprintf(out, "names 0x%08lx\n", hr);
    }
    fflush(out);
    SetEvent(ready);
    WaitForSingleObject(release, 120000);
    if (dispatch)
        fprintf(out, "release %lu\n", dispatch->Release());
    fclose(out);
    CoUninitialize();
    return dispatch ? 0 : 1;
}
