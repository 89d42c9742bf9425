#include "core/global.h"
#include "arch/Dialog/DialogDriver.h"

// For tests and machines without a display: answers every box with its
// default. Errors still reach the user on the terminal.
class DialogDriver_Null: public DialogDriver
{
public:
	void Error( const CStdString &sMessage, const CStdString &sID ) override { fprintf( stderr, "%s\n", sMessage.c_str() ); }
	Dialog::Result OK( const CStdString &sMessage, const CStdString &sID ) override { return Dialog::ok; }
	Dialog::Result OKCancel( const CStdString &sMessage, const CStdString &sID ) override { return Dialog::ok; }
	Dialog::Result AbortRetryIgnore( const CStdString &sMessage, const CStdString &sID ) override { return Dialog::ignore; }
	Dialog::Result AbortRetry( const CStdString &sMessage, const CStdString &sID ) override { return Dialog::abort; }
};

static RageDriver *Create() { return new DialogDriver_Null; }
static DriverRegistration g_RegisterNull( DialogDriver::m_pDriverList, "Null", Create );
