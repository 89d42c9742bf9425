// Digests, signatures and encrypted files from the command line.
#include "CoreTool.h"
#include "core/global.h"
#include "ToolHost.h"
#include "crypto/CryptManager.h"
#include "config/PrefsManager.h"
#include "files/RageFile.h"
#include "crypto/RageFileDriverCrypt.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "crypto/CryptHash.h"

#include <memory>

namespace
{
// These pointers are constant-initialised, so they already hold their text when the command
// objects at the end of the file are built from them.
const char *const MD5_USAGE = "md5 TEXT | md5 --file PATH";
const char *const SHA1_USAGE = "sha1 TEXT | sha1 --file PATH";
const char *const SIGN_USAGE = "sign [--root DIR] [--args \"--Name=value ...\"] FILE [SIGFILE]";
const char *const VERIFY_USAGE = "verify [--root DIR] [--args \"--Name=value ...\"] FILE [SIGFILE] [--key KEYFILE]";
const char *const CRYPTPACK_USAGE = "cryptpack [--type crypt|patch | --passphrase TEXT] IN OUT";

int Fail( const CStdString &sError )
{
	fprintf( stderr, "%s\n", sError.c_str() );
	return 1;
}

// The log on the console, and a file system with one host folder at "/",
// for the length of one subcommand.
class ToolEnvironment
{
public:
	// LOG is set before the manager is published and mounted, so code run by the mount already has
	// a log to write to.
	explicit ToolEnvironment( const CStdString &sHostRoot ): m_Log(), m_FileMan( "coretool" )
	{
		m_Log.SetShowLogOutput( true );
		LOG = &m_Log;
		FILEMAN = &m_FileMan;
		FILEMAN->Mount( "dir", sHostRoot, "/" );
	}
	// The body runs before the members are destroyed, so neither global is left pointing at a dead
	// object.
	~ToolEnvironment()
	{
		FILEMAN = nullptr;
		LOG = nullptr;
	}

private:
	// Declared before the file manager, so it is built first and destroyed last, and the manager
	// has a log for its whole life.
	RageLog m_Log;
	RageFileManager m_FileMan;
};

// Returns the exit status for both digest commands. A single argument is always taken as text, so
// "md5 --file" with no path digests the word "--file" itself.
int Digest( CryptHash::Algorithm algo, const char *szUsage, const std::vector<std::string> &args )
{
	if( args.size() == 1 )
	{
		printf( "%s\n", BinaryToHex( CryptHash::Digest( algo, args[0] ) ).c_str() );
		return 0;
	}
	if( args.size() != 2 || args[0] != "--file" )
		return CoreToolUsage( szUsage );
	// Declared before f, so the file is destroyed while the file system it came from is still up.
	ToolEnvironment env( "/" );
	RageFile f;
	CStdString sDigest, sError;
	if( !f.Open( HostAbsolutePath( args[1] ) ) )
		return Fail( f.GetError() );
	if( !CryptHash::DigestFile( algo, f, sDigest, sError ) )
		return Fail( sError );
	printf( "%s\n", BinaryToHex( sDigest ).c_str() );
	return 0;
}

int Md5( const std::vector<std::string> &args ) { return Digest( CryptHash::MD5, MD5_USAGE, args ); }
int Sha1( const std::vector<std::string> &args ) { return Digest( CryptHash::SHA1, SHA1_USAGE, args ); }

// The preferences from the base folder's files and the engine arguments,
// and the signature manager, around one signing subcommand.  File
// arguments are paths inside the base folder.
class SigningEnvironment: public ToolEnvironment
{
public:
	// The order matters: the base class has mounted the root, the command line and PREFSMAN
	// follow, and only then are the preferences read.
	explicit SigningEnvironment( const EngineOptions &opt ): ToolEnvironment( opt.m_sRoot )
	{
		opt.SetCommandLine();
		PREFSMAN = &m_Prefs;
		m_Prefs.ReadPrefsFromDisk();
		// Held by pointer so that it can be made here. A plain member would be built before this
		// body, and so before the preferences are read.
		m_pCrypt.reset( new CryptManager );
		CRYPTMAN = m_pCrypt.get();
	}
	// Takes things down in reverse: the signature manager goes while the preferences are still
	// reachable, and the base class then removes the file system and the log.
	~SigningEnvironment()
	{
		CRYPTMAN = nullptr;
		m_pCrypt.reset();
		PREFSMAN = nullptr;
	}

private:
	PrefsManager m_Prefs;
	std::unique_ptr<CryptManager> m_pCrypt;
};

// The signature functions take signing to be on; say so when it is not.
bool SigningIsOn()
{
	// Needs PREFSMAN, so it may be called only while a SigningEnvironment is alive.
	if( PREFSMAN->m_bSignProfileData )
		return true;
	fprintf( stderr, "signing is off: set the preference \"SignProfileData\" (--args \"--SignProfileData=1\")\n" );
	return false;
}

int Sign( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	EngineOptions opt;
	opt.Parse( args );
	if( args.empty() || args.size() > 2 )
		return CoreToolUsage( SIGN_USAGE );
	SigningEnvironment env( opt );
	if( !SigningIsOn() )
		return 1;
	// With no SIGFILE the name is built from FILE: "a.txt" gives "a.txt.sig". Verify uses the same
	// rule, so the two commands agree by default.
	const CStdString sSig = args.size() == 2 ? CStdString( args[1] ) : args[0] + ".sig";
	return CryptManager::SignFileToFile( args[0], sSig ) ? 0 : 1;
}

int Verify( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	EngineOptions opt;
	opt.Parse( args );
	CStdString sKey;
	// The key option is taken off the end before the arguments are counted: "f f.sig --key k"
	// leaves "f f.sig". At least 3 are needed so that a FILE remains.
	if( args.size() >= 3 && args[args.size() - 2] == "--key" )
	{
		sKey = args.back();
		args.resize( args.size() - 2 );
	}
	if( args.empty() || args.size() > 2 )
		return CoreToolUsage( VERIFY_USAGE );
	SigningEnvironment env( opt );
	if( !SigningIsOn() )
		return 1;
	const CStdString sSig = args.size() == 2 ? CStdString( args[1] ) : args[0] + ".sig";
	const bool bOK = sKey.empty() ? CryptManager::VerifyFileWithFile( args[0], sSig ) : CryptManager::VerifyFileWithFile( args[0], sSig, sKey );
	// The answer goes to standard output and into the exit status, so a script can use either.
	printf( "%s\n", bOK ? "true" : "false" );
	return bOK ? 0 : 1;
}

int CryptPack( const std::vector<std::string> &args )
{
	// Two arguments are IN OUT; four are an option with its value, then IN OUT.
	if( args.size() != 2 && args.size() != 4 )
		return CoreToolUsage( CRYPTPACK_USAGE );
	CStdString sPassphrase;
	// With no option the pair becomes "--type patch", so the code below has one form to handle.
	const std::string sOpt = args.size() == 4 ? args[0] : "--type";
	const std::string sValue = args.size() == 4 ? args[1] : "patch";
	// A passphrase is used as given, while a type name is looked up; a name the lookup refuses
	// ends in the usage text.
	if( sOpt == "--passphrase" )
		sPassphrase = sValue;
	else if( sOpt != "--type" || !RageFileDriverCrypt::GetPassphrase( sValue, sPassphrase ) )
		return CoreToolUsage( CRYPTPACK_USAGE );

	ToolEnvironment env( "/" );
	CStdString sPlain;
	RageFile in, out;
	// Both paths are counted from the end, which fits the forms with and without an option. The
	// output is opened only after the input has been read and encrypted, so a bad input leaves OUT
	// untouched.
	if( !in.Open( HostAbsolutePath( args[args.size() - 2] ) ) || in.Read( sPlain, -1 ) == -1 )
		return Fail( in.GetError() );
	const CStdString sCrypt = RageFileDriverCrypt::Encrypt( sPlain, sPassphrase );
	// Flush is checked as well, because buffered data may fail only when it is pushed out.
	if( !out.Open( HostAbsolutePath( args.back() ), RageFile::WRITE ) || out.Write( sCrypt ) == -1 || out.Flush() == -1 )
		return Fail( out.GetError() );
	return 0;
}

const CoreToolCommand g_Md5( "md5", MD5_USAGE, Md5 );
const CoreToolCommand g_Sha1( "sha1", SHA1_USAGE, Sha1 );
const CoreToolCommand g_Sign( "sign", SIGN_USAGE, Sign );
const CoreToolCommand g_Verify( "verify", VERIFY_USAGE, Verify );
const CoreToolCommand g_CryptPack( "cryptpack", CRYPTPACK_USAGE, CryptPack );
}
