/*
 * Runs a single download as a small state machine. Fetch splits the URL, opens a ".part" file when
 * the path ends in zip, connects and queues the request. Each Update then moves socket bytes into
 * m_sBuffer, ParseHeader cuts the header off the front, and TakeBody empties the rest into the
 * file or into m_sPage. A transfer ends in Finish or Fail, and both clear m_bDownloading. Since
 * Fail can run deep inside ParseHeader or TakeBody, Update tests that flag again after calling
 * them.
 */
#include "core/global.h"
#include "online/PackageDownload.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"

#include <sys/statvfs.h>

// Shared by all downloads; while it is empty, Finish skips the check.
static PackageDownload::PackCheckFn g_PackCheck;
void PackageDownload::SetPackCheckFn( PackCheckFn fn ) { g_PackCheck = std::move( fn ); }

PackageDownload::PackageDownload( const CStdString &sFolder ): m_sFolder( sFolder )
{
	if( !m_sFolder.empty() && m_sFolder.back() != '/' )
		m_sFolder += '/';
	m_Socket.waitSeconds = 5;
	ResetLinks();
}

PackageDownload::~PackageDownload()
{
	if( m_bDownloading )
		CloseAndRemovePart();
}

void PackageDownload::ResetLinks()
{
	// Both lists grow together, so an index names the same link in each; entry 0 is this fixed
	// pair.
	m_asLinkAddresses.assign( 1, " " );
	m_asLinkTitles.assign( 1, "--Visit URL--" );
}

// Leading blanks go, then a quoted value is cut at its matching quote and stripped again, so
// blanks and quotes nested inside go too. An unclosed quote takes the rest of the text. Unquoted
// text keeps its trailing blanks.
CStdString PackageDownload::StripQuotes( const CStdString &s )
{
	size_t i = 0;
	while( i < s.size() && s[i] == ' ' )
		++i;
	if( i == s.size() )
		return CStdString();
	if( s[i] == '"' || s[i] == '\'' )
	{
		size_t iEnd = s.find( s[i], i + 1 );
		return StripQuotes( s.substr( i + 1, iEnd == std::string::npos ? std::string::npos : iEnd - i - 1 ) );
	}
	return s.substr( i );
}

CStdString PackageDownload::EscapePath( const CStdString &sPath )
{
	CStdString sIn = StripQuotes( sPath ), sOut;
	// "my pack.zip" becomes "my%20pack.zip". A '%' is 37 and passes unchanged, so an address that
	// is already escaped is not escaped twice.
	for( unsigned char c: sIn )
		sOut += (c < 33 || c > 122) ? ssprintf( "%%%02X", c ) : CStdString( 1, (char) c );
	// The path is expected without its leading slash, as Fetch's pattern captures it; an empty
	// path becomes "/".
	if( sOut != "/" )
		sOut = "/" + sOut;
	return sOut;
}

bool PackageDownload::IsSafeFileName( const CStdString &sName )
{
	if( sName.empty() || sName == "." || sName == ".." )
		return false;
	// This leaves out slashes, backslashes, colons and '%', so the name cannot point into another
	// folder. The unsigned type keeps bytes above 127 within the range isalnum accepts.
	for( unsigned char c: sName )
		if( !isalnum( c ) && c != '.' && c != '_' && c != ' ' && c != '-' )
			return false;
	return true;
}

// Returns -1 when no "dir" mount covers the folder or statvfs fails for those that do; ParseHeader
// then skips the space test.
int64_t PackageDownload::FreeBytes() const
{
	// The host folder under the packages folder's mount, when it is one.
	std::vector<RageFileManager::DriverLocation> mounts;
	FILEMAN->GetLoadedDrivers( mounts );
	CStdString sPath = "/" + m_sFolder;
	for( const auto &m: mounts )
	{
		if( m.m_sType != "dir" )
			continue;
		CStdString sPoint = m.m_sMountPoint;
		// The closing slash makes the prefix test stop at whole folder names: a mount "/Pack" must
		// not match "/Packages/".
		if( sPoint.empty() || sPoint.back() != '/' )
			sPoint += '/';
		if( sPath.compare( 0, sPoint.size(), sPoint ) != 0 )
			continue;
		struct statvfs st;
		// f_bavail counts blocks of f_frsize bytes. Both are widened before multiplying so that
		// large disks do not overflow a 32-bit type.
		if( statvfs( m.m_sRoot.c_str(), &st ) == 0 )
			return int64_t( st.f_bavail ) * int64_t( st.f_frsize );
	}
	return -1;
}

bool PackageDownload::Fetch( const CStdString &sURL )
{
	// This has to come before m_bSaving and m_sFileName are overwritten, because removing the old
	// ".part" file builds its name from them.
	if( m_bDownloading )
		Cancel();
	// The results start at the first group. For "host:8080/a/b.zip" after the scheme, m[1] is
	// "host", m[3] "8080" and m[5] "a/b.zip", without the slash.
	static const Regex re( "^([A-Z]+)://([^/:]+)(:([0-9]+))?(/(.*))?$" );
	std::vector<CStdString> m;
	if( !re.Compare( sURL, m ) || m.size() < 6 )
	{
		m_sStatus = "Invalid URL.";
		return false;
	}
	// Only plain HTTP is spoken here; another scheme is no address for it.
	CStdString sScheme = m[0];
	sScheme.MakeLower();
	CStdString sServer = m[1], sPortText = m[3], sPath = m[5];
	int iPort = 80;
	// More than five digits become 0, which the range test below refuses, so atoi never sees a
	// number too large for it.
	if( !sPortText.empty() )
		iPort = sPortText.size() > 5 ? 0 : atoi( sPortText.c_str() );
	if( sScheme != "http" || iPort < 1 || iPort > 65535 )
	{
		m_sStatus = "Invalid URL.";
		return false;
	}

	// Only the last three characters decide, in any case: "a.ZIP" is saved, while "a.zip?x=1" is
	// read as a page.
	m_bSaving = sPath.size() >= 3 && CStdString( sPath.substr( sPath.size() - 3 ) ).CompareNoCase( "zip" ) == 0;
	m_sBaseAddress = "http://" + sServer;
	if( iPort != 80 )
		m_sBaseAddress += ssprintf( ":%d", iPort );
	m_sBaseAddress += "/";
	m_sFileName = "";
	// The path "a/b.zip" gives the name "b.zip" and a base ending in "/a/". The base ends in a
	// slash in every case, which ParseLinks relies on when it appends a relative address.
	if( sPath.empty() || sPath.back() != '/' )
	{
		size_t iSlash = sPath.rfind( '/' );
		m_sFileName = iSlash == std::string::npos ? sPath : sPath.substr( iSlash + 1 );
		if( iSlash != std::string::npos )
			m_sBaseAddress += sPath.substr( 0, iSlash + 1 );
	}
	else
		m_sBaseAddress += sPath;

	if( m_bSaving )
	{
		// The name comes from the server: it must stay a plain file here.
		if( !IsSafeFileName( m_sFileName ) )
		{
			m_sStatus = "Invalid URL.";
			return false;
		}
		if( FILEMAN->DoesFileExist( m_sFolder + m_sFileName ) )
		{
			m_sStatus = "File Already Exists";
			return false;
		}
		m_pFile.reset( new RageFile );
		if( !m_pFile->Open( m_sFolder + m_sFileName + ".part", RageFile::WRITE ) )
		{
			m_sStatus = m_pFile->GetError();
			m_pFile.reset();
			return false;
		}
	}

	m_Socket.CloseConnection();
	if( !m_Socket.OpenTcp() || !m_Socket.ConnectToHost( sServer, iPort ) )
	{
		// The ".part" file was opened before connecting, so it has to be removed here as well.
		m_Socket.CloseConnection();
		CloseAndRemovePart();
		m_sStatus = "Failed to connect.";
		return false;
	}
	m_Socket.waitForData = true;
	// With HTTP/1.0 the server may mark the end of the body by closing the connection, which
	// Update accepts when no length was announced.
	m_Socket.QueueBytes( "GET " + EscapePath( sPath ) + " HTTP/1.0\r\n" );
	m_Socket.QueueBytes( "Host: " + sServer + "\r\n" );
	m_Socket.QueueBytes( std::string( "Connection: closed\r\n\r\n" ) );
	m_Socket.waitForData = false;
	m_sStatus = "Header Sent.";
	BeginTransfer( false );
	return true;
}

// Resets what belongs to one transfer, but leaves m_bSaving, m_sFileName and m_pFile as Fetch set
// them. A total of -1 means no length is known, and the idle clock starts now so that a time left
// from an earlier transfer cannot expire at once.
void PackageDownload::BeginTransfer( bool bTestFeed )
{
	m_bDownloading = true;
	m_bHeaderReceived = false;
	m_bTestFeed = bTestFeed;
	m_sBuffer.clear();
	m_sPage.clear();
	m_iBytesReceived = 0;
	m_iTotalLength = -1;
	m_iResponseCode = 0;
	m_sResponseText = "";
	m_fLastByte = NetSocket::Now();
}

void PackageDownload::FeedForTest( const std::string &sBytes )
{
	if( !m_bDownloading )
		BeginTransfer( true ); // a page with no connection
	m_Socket.AddIncoming( sBytes );
	Update();
}

void PackageDownload::CloseForTest()
{
	// Update takes this state as a closed connection in test mode too, where it ignores the socket
	// handle.
	m_Socket.state = NetSocket::Failed;
	Update();
}

void PackageDownload::CloseAndRemovePart()
{
	// Without an open file nothing is removed, so calling this twice does no harm.
	if( m_pFile )
	{
		m_pFile->Close();
		m_pFile.reset();
		if( m_bSaving && !m_sFileName.empty() )
		{
			CStdString sPart = m_sFolder + m_sFileName + ".part";
			FILEMAN->Remove( sPart );
			FILEMAN->FlushDirCache( m_sFolder );
		}
	}
}

// The status is what GetStatus shows; the reason goes only to the log. Callers inside a transfer
// must return afterwards, since the buffer is cleared and the file gone.
void PackageDownload::Fail( const CStdString &sStatus, const CStdString &sReason )
{
	if( LOG )
		LOG->Warn( "Download of \"%s\" failed: %s", m_sFileName.c_str(), sReason.c_str() );
	m_Socket.CloseConnection();
	CloseAndRemovePart();
	m_bDownloading = m_bHeaderReceived = false;
	m_sBuffer.clear();
	m_sStatus = sStatus;
}

void PackageDownload::Cancel()
{
	Fail( "Failed.", "cancelled" );
	m_iBytesReceived = 0;
}

// Returns false both while the header is incomplete and after a failure; m_bDownloading tells the
// two apart.
bool PackageDownload::ParseHeader()
{
	size_t iLF = m_sBuffer.find( "\n\n" ), iCRLF = m_sBuffer.find( "\r\n\r\n" );
	if( iLF == std::string::npos && iCRLF == std::string::npos )
	{
		if( m_sBuffer.size() > MAX_HEADER )
			Fail( "-100Malformed response.", "header over 16 KiB" );
		return false;
	}
	// Takes whichever blank line comes first. "HTTP/1.0 200 OK\r\n\r\n" has it at 15, so iEnd is
	// 19. npos is kept out of the sums because npos + 2 wraps to 1 and would win the minimum.
	size_t iEnd = std::min( iLF == std::string::npos ? std::string::npos : iLF + 2, iCRLF == std::string::npos ? std::string::npos : iCRLF + 4 );
	if( LOG )
		LOG->Trace( "end: %u, %u", (unsigned) iLF, (unsigned) iCRLF );
	// A whole oversized header can arrive within one update, so the limit is tested again even
	// though the end was found.
	if( iEnd > MAX_HEADER )
	{
		Fail( "-100Malformed response.", "header over 16 KiB" );
		return false;
	}
	std::string sHeader = m_sBuffer.substr( 0, iEnd );

	size_t iLineEnd = sHeader.find_first_of( "\r\n" );
	std::string sStatusLine = sHeader.substr( 0, iLineEnd );
	size_t iBlank1 = sStatusLine.find( ' ' );
	size_t iBlank2 = iBlank1 == std::string::npos ? std::string::npos : sStatusLine.find( ' ', iBlank1 + 1 );
	// "HTTP/1.0 404 Not Found" gives the code "404" and the text "Not Found". Both blanks are
	// required, so a line that stops after the code is refused.
	std::string sCode = iBlank1 == std::string::npos || iBlank2 == std::string::npos ? "" : sStatusLine.substr( iBlank1 + 1, iBlank2 - iBlank1 - 1 );
	if( sCode.empty() || sCode.size() > 3 || sCode.find_first_not_of( "0123456789" ) != std::string::npos )
	{
		m_iResponseCode = -100;
		m_sResponseText = "Malformed response.";
		Fail( "-100Malformed response.", "status line \"" + sStatusLine.substr( 0, 80 ) + "\"" );
		return false;
	}
	m_iResponseCode = atoi( sCode.c_str() );
	m_sResponseText = sStatusLine.substr( iBlank2 + 1 );

	// "Content-Length" as a header field, in any case, digits only.
	m_iTotalLength = -1;
	size_t iPos = iLineEnd;
	while( iPos < sHeader.size() )
	{
		size_t iStart = sHeader.find_first_not_of( "\r\n", iPos );
		if( iStart == std::string::npos )
			break;
		size_t iStop = sHeader.find_first_of( "\r\n", iStart );
		std::string sLine = sHeader.substr( iStart, iStop == std::string::npos ? std::string::npos : iStop - iStart );
		iPos = iStop == std::string::npos ? sHeader.size() : iStop;
		size_t iColon = sLine.find( ':' );
		if( iColon == std::string::npos || CStdString( sLine.substr( 0, iColon ) ).CompareNoCase( "Content-Length" ) != 0 )
			continue;
		CStdString sValue = sLine.substr( iColon + 1 );
		TrimLeft( sValue );
		TrimRight( sValue );
		// Twelve digits at most keep strtoll from overflowing; a sign or any other character is
		// refused.
		if( sValue.empty() || sValue.size() > 12 || sValue.find_first_not_of( "0123456789" ) != std::string::npos )
		{
			Fail( "Failed.", "bad Content-Length \"" + sValue.substr( 0, 40 ) + "\"" );
			return false;
		}
		m_iTotalLength = strtoll( sValue.c_str(), nullptr, 10 );
	}
	if( m_bSaving && m_iTotalLength >= 0 )
	{
		// -1 leaves only the MAX_PACKAGE limit in force, so a test feed does not depend on the
		// disk.
		int64_t iFree = m_bTestFeed ? -1 : FreeBytes();
		if( m_iTotalLength > MAX_PACKAGE || (iFree >= 0 && m_iTotalLength > iFree) )
		{
			Fail( "Failed.", ssprintf( "%lld bytes announced, too many to keep", (long long) m_iTotalLength ) );
			return false;
		}
	}
	// Whatever followed the header stays in the buffer as the start of the body, for TakeBody in
	// the same update.
	m_sBuffer.erase( 0, iEnd );
	m_bHeaderReceived = true;
	return true;
}

void PackageDownload::TakeBody()
{
	if( m_sBuffer.empty() )
		return;
	if( m_bSaving && m_pFile )
	{
		// Tested before writing, since the server may announce no length or send more than it
		// announced.
		if( m_iBytesReceived + (int64_t) m_sBuffer.size() > MAX_PACKAGE )
		{
			Fail( "Failed.", "over 2 GiB" );
			return;
		}
		if( m_pFile->Write( m_sBuffer.data(), m_sBuffer.size() ) != (int) m_sBuffer.size() )
		{
			Fail( "Failed.", "writing: " + m_pFile->GetError() );
			return;
		}
		m_iBytesReceived += m_sBuffer.size();
	}
	else
	{
		// A page is only read for its links: the first MiB is enough.
		size_t iRoom = MAX_PAGE > m_sPage.size() ? MAX_PAGE - m_sPage.size() : 0;
		// Bytes beyond the limit are dropped but still counted, because Update compares the count
		// with the announced length.
		m_sPage.append( m_sBuffer, 0, std::min( iRoom, m_sBuffer.size() ) );
		m_iBytesReceived += m_sBuffer.size();
	}
	m_sBuffer.clear();
}

void PackageDownload::Update()
{
	if( !m_bDownloading )
		return;
	bool bGot = false;
	if( !m_bTestFeed )
		while( m_Socket.PollReadable() && m_Socket.ReadChunk() > 0 )
			bGot = true;
	if( m_Socket.UnreadSize() > 0 )
	{
		bGot = true;
		m_sBuffer += m_Socket.TakeUnread();
	}
	// Judged after the socket was drained, so bytes that came together with the close are still
	// used.
	bool bClosed = m_Socket.state == NetSocket::Failed || (!m_bTestFeed && m_Socket.handle < 0);
	if( bGot )
		m_fLastByte = NetSocket::Now();
	else if( !bClosed && NetSocket::Now() - m_fLastByte > IDLE_SECONDS )
	{
		Fail( "Failed.", "30 seconds without a byte" );
		return;
	}

	if( !m_bHeaderReceived )
	{
		m_sStatus = "Waiting for header.";
		if( !ParseHeader() )
		{
			// If ParseHeader has already failed, its own status must stand.
			if( m_bDownloading && bClosed )
				Fail( "-100Malformed response.", "closed before the header ended" );
			return;
		}
	}
	TakeBody();
	if( !m_bDownloading )
		return;

	// With 1000 announced, the 1000th byte ends the transfer even if the connection stays open.
	// With no length, only the close ends it.
	bool bDone = m_iTotalLength >= 0 ? m_iBytesReceived >= m_iTotalLength : bClosed;
	if( !bDone && bClosed )
	{
		Fail( "Failed.", ssprintf( "closed after %lld of %lld bytes", (long long) m_iBytesReceived, (long long) m_iTotalLength ) );
		return;
	}
	if( bDone )
		Finish();
}

void PackageDownload::Finish()
{
	m_Socket.CloseConnection();
	m_bDownloading = m_bHeaderReceived = false;
	m_sStatus = ssprintf( "Done;%lldB", (long long) m_iBytesReceived );
	bool bSuccess = m_iResponseCode >= 200 && m_iResponseCode <= 299;
	// A page with a 3xx code keeps its "Done" status, but a saved file needs a 2xx code; redirects
	// are not followed.
	if( m_iResponseCode < 200 || m_iResponseCode > 399 )
		m_sStatus = ssprintf( "%d", m_iResponseCode ) + m_sResponseText;

	if( m_bSaving )
	{
		if( m_iTotalLength >= 0 && m_iBytesReceived > m_iTotalLength )
		{
			if( LOG )
				LOG->Warn( "Download of \"%s\" failed: more bytes than announced", m_sFileName.c_str() );
			bSuccess = false; // not the file that was offered
		}
		CStdString sPart = m_sFolder + m_sFileName + ".part", sFinal = m_sFolder + m_sFileName;
		// Closed first so that the check and the rename below work on the complete file.
		if( m_pFile )
		{
			m_pFile->Close();
			m_pFile.reset();
		}
		FILEMAN->FlushDirCache( m_sFolder );
		CStdString sError;
		// The check reads the ".part" file and the rename comes after it, so a rejected pack never
		// appears under its final name.
		if( bSuccess && g_PackCheck && !g_PackCheck( sPart, sError ) )
		{
			if( LOG )
				LOG->Warn( "Download of \"%s\" failed: %s", m_sFileName.c_str(), sError.c_str() );
			bSuccess = false;
			m_sStatus = "Failed.";
		}
		if( bSuccess && !FILEMAN->Move( sPart, sFinal ) )
		{
			if( LOG )
				LOG->Warn( "Download of \"%s\" failed: could not rename it", m_sFileName.c_str() );
			bSuccess = false;
			m_sStatus = "Failed.";
		}
		if( !bSuccess )
		{
			FILEMAN->Remove( sPart );
			// Other codes keep the server's own answer as status, such as "404Not Found".
			if( m_iResponseCode >= 200 && m_iResponseCode <= 399 )
				m_sStatus = "Failed.";
		}
		FILEMAN->FlushDirCache( m_sFolder );
		return;
	}
	if( m_iResponseCode >= 200 && m_iResponseCode <= 399 )
		ParseLinks();
}

void PackageDownload::ParseLinks()
{
	ResetLinks();
	const std::string &s = m_sPage;
	// One pass for each spelling, so links from "<A " tags come before those from "<a " tags
	// whatever their order on the page.
	for( const char *szTag: { "<A ", "<a " } )
	{
		size_t iStart = 0;
		while( (iStart = s.find( szTag, iStart )) != std::string::npos )
		{
			size_t iTagStart = iStart;
			// Stepping past the tag before any continue keeps the search moving.
			iStart += 3;
			size_t iTagEnd = s.find( '>', iTagStart );
			size_t iHref = s.find( "HREF", iTagStart );
			// An HREF found after the closing '>' belongs to some later tag.
			if( iTagEnd == std::string::npos || iHref == std::string::npos || iTagEnd < iHref )
				continue;
			size_t iEq = s.find( '=', iHref );
			if( iEq == std::string::npos || iTagEnd < iEq )
				continue;
			size_t iClose = s.find( "</", iEq );
			if( iClose == std::string::npos || iClose < iTagEnd )
				continue;
			size_t iValueEnd = iTagEnd;
			// A further '>' before the "</" extends the value, so a quoted address may itself
			// contain '>'; StripQuotes then cuts at the closing quote.
			size_t iInner = s.find( '>', iTagEnd + 1 );
			if( iInner != std::string::npos && iInner < iClose )
				iValueEnd = iInner;
			CStdString sAddress = StripQuotes( s.substr( iEq + 1, iValueEnd - iEq - 1 ) );
			if( sAddress.compare( 0, 7, "http://" ) != 0 )
				sAddress = m_sBaseAddress + sAddress;
			m_asLinkAddresses.push_back( sAddress );
			m_asLinkTitles.push_back( s.substr( iTagEnd + 1, iClose - iTagEnd - 1 ) );
		}
	}
}
