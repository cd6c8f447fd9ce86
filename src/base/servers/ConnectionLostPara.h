#pragma once

class CKezDbServerBase;

// The connection whose session was lost; it may be a pool session of the registered server.
struct SConnectionLostPara
{
    CKezDbServerBase* connection = nullptr;
};
