// Runs alone: an owner that never answers is waited for in real time.
#include "core/global.h"
#include "TestSupport.h"
#include "archutils/X11Clipboard.h"
#include "archutils/X11Setup.h"
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <thread>

namespace
{
// Owns CLIPBOARD on its own connection and answers requests from a thread:
// with the text as UTF8_STRING, or only as STRING, or never.
class ClipboardOwner
{
public:
	enum Answer { UTF8, STRING_ONLY, NEVER };
	ClipboardOwner( const std::string &sDisplay, const std::string &sText, Answer a ): m_sText( sText ), m_Answer( a )
	{
		X11Setup::Init();
		m_pDisplay = XOpenDisplay( sDisplay.c_str() );
		// Without a connection no thread is started and Owns() stays false, which the tests assert
		// on.
		if( m_pDisplay == nullptr )
			return;
		m_Window = XCreateSimpleWindow( m_pDisplay, DefaultRootWindow( m_pDisplay ), 0, 0, 1, 1, 0, 0, 0 );
		m_Clipboard = XInternAtom( m_pDisplay, "CLIPBOARD", False );
		m_Utf8 = XInternAtom( m_pDisplay, "UTF8_STRING", False );
		// Ownership is taken and checked before the thread starts. Owns() is therefore settled
		// once the constructor returns, and from then until the join only the thread uses the
		// connection.
		XSetSelectionOwner( m_pDisplay, m_Clipboard, m_Window, CurrentTime );
		XSync( m_pDisplay, False );
		m_bOwns = XGetSelectionOwner( m_pDisplay, m_Clipboard ) == m_Window;
		m_Thread = std::thread( [this] { Serve(); } );
	}
	~ClipboardOwner()
	{
		// The thread has to end before the display is closed, because Serve still uses the
		// connection. It sees the flag after one poll timeout at the latest, about 20 ms.
		m_bStop = true;
		if( m_Thread.joinable() )
			m_Thread.join();
		if( m_pDisplay )
			XCloseDisplay( m_pDisplay );
	}
	bool Owns() const { return m_bOwns; }

private:
	void Serve()
	{
		while( !m_bStop )
		{
			while( XPending( m_pDisplay ) > 0 )
			{
				XEvent ev;
				XNextEvent( m_pDisplay, &ev );
				if( ev.type == SelectionRequest && m_Answer != NEVER )
					Reply( ev.xselectionrequest );
			}
			// The socket is polled only once Xlib's queue is empty, since an event already read
			// into the queue would not wake the poll. The timeout lets the loop look at m_bStop
			// again.
			pollfd pfd = { ConnectionNumber( m_pDisplay ), POLLIN, 0 };
			poll( &pfd, 1, 20 );
		}
	}
	void Reply( const XSelectionRequestEvent &req )
	{
		XSelectionEvent n = {};
		n.type = SelectionNotify;
		n.requestor = req.requestor;
		n.selection = req.selection;
		n.target = req.target;
		n.time = req.time;
		// None tells the requestor that this target is refused. A STRING_ONLY owner answers a
		// UTF8_STRING request this way, so the reader gets the text only by asking for STRING.
		n.property = None;
		const bool bGive = req.target == ( m_Answer == UTF8 ? m_Utf8 : (Atom) XA_STRING );
		if( bGive )
		{
			// The text must be in the property before the notify is sent, because the requestor
			// reads it on that event.
			XChangeProperty( m_pDisplay, req.requestor, req.property, req.target, 8, PropModeReplace,
				(const unsigned char *) m_sText.data(), (int) m_sText.size() );
			n.property = req.property;
		}
		XSendEvent( m_pDisplay, req.requestor, False, 0, (XEvent *) &n );
		XFlush( m_pDisplay );
	}

	std::string m_sText;
	Answer m_Answer;
	Display *m_pDisplay = nullptr;
	Window m_Window = 0;
	Atom m_Clipboard = 0, m_Utf8 = 0;
	bool m_bOwns = false;
	std::atomic<bool> m_bStop{ false };
	std::thread m_Thread;
};

double SecondsOf( const std::function<void()> &f )
{
	const auto t = std::chrono::steady_clock::now();
	f();
	return std::chrono::duration<double>( std::chrono::steady_clock::now() - t ).count();
}

struct Clipboard: testing::Test
{
	// Being a member, the server is new for each test and outlives the connection that TearDown
	// closes.
	PrivateXServer m_X;
	void SetUp() override
	{
		if( !m_X.IsRunning() )
			GTEST_SKIP() << "no Xvfb";
		// The server may still be starting; and one connection kept open
		// keeps it from resetting whenever its last client leaves.
		X11Setup::Init();
		// Up to 100 tries 30 ms apart, about 3 s.
		for( int i = 0; i < 100 && m_pKeepAlive == nullptr; ++i )
		{
			m_pKeepAlive = XOpenDisplay( m_X.Name().c_str() );
			if( m_pKeepAlive == nullptr )
				std::this_thread::sleep_for( std::chrono::milliseconds( 30 ) );
		}
		ASSERT_NE( m_pKeepAlive, nullptr ) << "the private X server takes no connections";
	}
	void TearDown() override
	{
		if( m_pKeepAlive )
			XCloseDisplay( m_pKeepAlive );
	}
	Display *m_pKeepAlive = nullptr;
	CStdString Read() { return X11Clipboard::GetText( 1.0f, m_X.Name().c_str() ); }
};
}

TEST_F( Clipboard, TextOfTheOwner )
{
	struct Case { std::string sOwned; ClipboardOwner::Answer a; const char *szRead; };
	// The same letter is C3 A9 in UTF-8 and E9 in Latin-1, the encoding of STRING, so the second
	// case has to be converted. The third is 10 bytes over the limit and reads as empty, not as a
	// shortened text.
	const Case cases[] = {
		{ "h\xC3\xA9llo", ClipboardOwner::UTF8, "h\xC3\xA9llo" },
		{ "caf\xE9", ClipboardOwner::STRING_ONLY, "caf\xC3\xA9" },
		{ std::string( X11Clipboard::MAX_BYTES + 10, 'x' ), ClipboardOwner::UTF8, "" },
	};
	for( const Case &c: cases )
	{
		ClipboardOwner owner( m_X.Name(), c.sOwned, c.a );
		ASSERT_TRUE( owner.Owns() );
		EXPECT_EQ( Read(), c.szRead ) << c.sOwned.substr( 0, 10 );
	}
}

TEST_F( Clipboard, NoOwnerNoAnswerNoDisplay )
{
	// Starts non-empty, so an empty result can only come from the read.
	CStdString s = "x";
	EXPECT_LT( SecondsOf( [&] { s = Read(); } ), 0.5 ) << "no owner gives up at once";
	EXPECT_EQ( s, "" );

	{
		ClipboardOwner owner( m_X.Name(), "never", ClipboardOwner::NEVER );
		ASSERT_TRUE( owner.Owns() );
		s = "x";
		const double fSeconds = SecondsOf( [&] { s = Read(); } );
		EXPECT_EQ( s, "" );
		// The read was given 1.0 s: the lower bound shows that it really waited for the owner, and
		// the upper one leaves room for a busy machine.
		EXPECT_GT( fSeconds, 0.9 );
		EXPECT_LT( fSeconds, 3.0 );
	}

	const char *szOld = getenv( "DISPLAY" );
	// Copied, because the pointer from getenv may not survive the unsetenv. The value is put back
	// for later tests in this process.
	const std::string sOld = szOld ? szOld : "";
	unsetenv( "DISPLAY" );
	EXPECT_EQ( X11Clipboard::GetText( 1.0f ), "" );
	if( szOld )
		setenv( "DISPLAY", sOld.c_str(), 1 );
}
