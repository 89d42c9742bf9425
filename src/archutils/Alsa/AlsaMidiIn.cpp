/*
 * Turns MIDI from either of two ALSA interfaces into bytes for one reader. Open picks the
 * interface by the port name, and Read then serves whichever handle is set: m_pRaw delivers bytes
 * as they are, while m_pSeq delivers events that m_pDecoder converts back to bytes. At most one of
 * the two handles is open, because Open closes the former source first. Both are opened
 * non-blocking, so the waiting is done by poll under the caller's time-out.
 */
#include "core/global.h"
#include "archutils/Alsa/AlsaMidiIn.h"
#include "archutils/Alsa/AlsaErrorLog.h"
#include "core/RageUtil.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/stat.h>
#include <vector>

AlsaMidiIn::~AlsaMidiIn()
{
	Close();
}

// Each pointer is cleared once released, so a second call does nothing; Open and the destructor
// both rely on that.
void AlsaMidiIn::Close()
{
	if( m_pDecoder != nullptr )
		snd_midi_event_free( m_pDecoder );
	m_pDecoder = nullptr;
	if( m_pSeq != nullptr )
		snd_seq_close( m_pSeq );
	m_pSeq = nullptr;
	if( m_pRaw != nullptr )
		snd_rawmidi_close( m_pRaw );
	m_pRaw = nullptr;
}

bool AlsaMidiIn::HaveSequencer()
{
	struct stat st;
	return stat( "/dev/snd/seq", &st ) == 0;
}

bool AlsaMidiIn::Open( const CStdString &sPort, CStdString &sError )
{
	// Without /dev/snd/seq the library would print its failure on stderr
	// as well as return it.
	AlsaErrorLog::Install();
	Close();
	if( sPort.Left( 3 ) == "hw:" )
	{
		const int iErr = snd_rawmidi_open( &m_pRaw, nullptr, sPort.c_str(), SND_RAWMIDI_NONBLOCK );
		if( iErr < 0 )
		{
			m_pRaw = nullptr;
			sError = ssprintf( "%s: %s", sPort.c_str(), snd_strerror( iErr ) );
			return false;
		}
		m_sSource = sPort;
		return true;
	}
	if( !OpenSequencer( sPort, sError ) )
	{
		// OpenSequencer returns on failure with whatever it had opened still in the members; this
		// releases it.
		Close();
		return false;
	}
	return true;
}

bool AlsaMidiIn::OpenSequencer( const CStdString &sPort, CStdString &sError )
{
	int iErr = snd_seq_open( &m_pSeq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK );
	if( iErr < 0 )
	{
		m_pSeq = nullptr;
		sError = ssprintf( "no sequencer: %s", snd_strerror( iErr ) );
		return false;
	}
	snd_seq_set_client_name( m_pSeq, "Trevalion" );
	// The capabilities are seen from the other side: a port that receives must let other clients
	// write to it and subscribe to it.
	const int iPort = snd_seq_create_simple_port( m_pSeq, "MIDI In",
		SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
		SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION );
	if( iPort < 0 )
	{
		sError = ssprintf( "snd_seq_create_simple_port: %s", snd_strerror( iPort ) );
		return false;
	}
	if( snd_midi_event_new( 256, &m_pDecoder ) < 0 )
	{
		m_pDecoder = nullptr;
		sError = "snd_midi_event_new failed";
		return false;
	}
	snd_midi_event_no_status( m_pDecoder, 1 ); // every message whole

	snd_seq_addr_t from;
	if( !sPort.empty() )
	{
		iErr = snd_seq_parse_address( m_pSeq, &from, sPort.c_str() );
		if( iErr < 0 )
		{
			sError = ssprintf( "MIDI port '%s': %s", sPort.c_str(), snd_strerror( iErr ) );
			return false;
		}
		m_sSource = sPort;
	}
	else
	{
		const int iSelf = snd_seq_client_id( m_pSeq );
		bool bFound = false;
		snd_seq_client_info_t *pClient;
		snd_seq_port_info_t *pPort;
		snd_seq_client_info_alloca( &pClient );
		snd_seq_port_info_alloca( &pPort );
		// -1 starts before the first client, as the query looks for the next higher number; the
		// port query below works alike.
		snd_seq_client_info_set_client( pClient, -1 );
		while( !bFound && snd_seq_query_next_client( m_pSeq, pClient ) >= 0 )
		{
			const int iClient = snd_seq_client_info_get_client( pClient );
			const CStdString sName = snd_seq_client_info_get_name( pClient );
			if( iClient == iSelf || iClient == SND_SEQ_CLIENT_SYSTEM || sName == "Midi Through" )
				continue;
			snd_seq_port_info_set_client( pPort, iClient );
			snd_seq_port_info_set_port( pPort, -1 );
			while( snd_seq_query_next_port( m_pSeq, pPort ) >= 0 )
			{
				const unsigned iCaps = snd_seq_port_info_get_capability( pPort );
				const unsigned iWant = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
				// Both bits are needed: a port that can be read but not subscribed to could not be
				// connected below.
				if( ( iCaps & iWant ) != iWant )
					continue;
				from.client = (unsigned char) iClient;
				from.port = (unsigned char) snd_seq_port_info_get_port( pPort );
				m_sSource = ssprintf( "%s (%d:%d)", sName.c_str(), from.client, from.port );
				bFound = true;
				break;
			}
		}
		if( !bFound )
		{
			sError = "no MIDI input port";
			return false;
		}
	}
	iErr = snd_seq_connect_from( m_pSeq, iPort, from.client, from.port );
	if( iErr < 0 )
	{
		sError = ssprintf( "connecting from %d:%d: %s", from.client, from.port, snd_strerror( iErr ) );
		return false;
	}
	return true;
}

int AlsaMidiIn::Read( uint8_t *pBuf, int iSize, int iTimeoutMS )
{
	if( m_pRaw != nullptr )
	{
		const int iFDs = snd_rawmidi_poll_descriptors_count( m_pRaw );
		std::vector<pollfd> aFDs( size_t( std::max( iFDs, 1 ) ) );
		snd_rawmidi_poll_descriptors( m_pRaw, aFDs.data(), unsigned( iFDs ) );
		if( poll( aFDs.data(), nfds_t( iFDs ), iTimeoutMS ) <= 0 )
			return 0;
		const ssize_t iGot = snd_rawmidi_read( m_pRaw, pBuf, size_t( iSize ) );
		if( iGot == -EAGAIN )
			return 0;
		return iGot < 0 ? -1 : int( iGot );
	}
	if( m_pSeq == nullptr )
		return -1;
	// Events the library has already buffered no longer show on the descriptors, so polling first
	// could sleep while they wait. The 1 also fetches from the kernel.
	if( snd_seq_event_input_pending( m_pSeq, 1 ) == 0 )
	{
		const int iFDs = snd_seq_poll_descriptors_count( m_pSeq, POLLIN );
		std::vector<pollfd> aFDs( size_t( std::max( iFDs, 1 ) ) );
		snd_seq_poll_descriptors( m_pSeq, aFDs.data(), unsigned( iFDs ), POLLIN );
		if( poll( aFDs.data(), nfds_t( iFDs ), iTimeoutMS ) <= 0 )
			return 0;
	}
	int iOut = 0;
	snd_seq_event_t *pEv = nullptr;
	while( iOut < iSize && snd_seq_event_input( m_pSeq, &pEv ) >= 0 && pEv != nullptr )
	{
		// Each event's bytes, whole: a message never spans two reads' ends
		// beyond what the caller's parser handles anyway.
		uint8_t aBytes[64];
		const long iBytes = snd_midi_event_decode( m_pDecoder, aBytes, sizeof( aBytes ), pEv );
		// Events with no MIDI byte form, such as a subscription notice, decode to a negative
		// result and are passed over, so Read can return 0 although something arrived.
		if( iBytes > 0 && iOut + iBytes <= iSize )
		{
			memcpy( pBuf + iOut, aBytes, size_t( iBytes ) );
			iOut += int( iBytes );
		}
		// Looks only at the library's own buffer; later arrivals are left for the next Read.
		if( snd_seq_event_input_pending( m_pSeq, 0 ) == 0 )
			break;
	}
	return iOut;
}
