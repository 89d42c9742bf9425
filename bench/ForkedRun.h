#ifndef BENCH_FORKED_RUN_H
#define BENCH_FORKED_RUN_H

// A benchmark case run in a forked child, which ends without any shutdown:
// each run starts from the same state and leaves nothing behind. The
// result, a plain struct, comes back through a pipe.

#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

// False when the child failed or gave back no whole result; a machine that
// cannot make the pipe or the child measures nothing, and aborts.
template<class T> bool RunForked( const std::function<T()> &fn, T &out )
{
	static_assert( std::is_trivially_copyable<T>::value, "the result crosses a pipe" );
	int fds[2];
	if( pipe( fds ) != 0 )
		abort();
	const pid_t pid = fork();
	if( pid < 0 )
		abort();
	if( pid == 0 )
	{
		close( fds[0] );
		const T r = fn();
		_exit( write( fds[1], &r, sizeof( r ) ) == (ssize_t) sizeof( r ) ? 0 : 1 );
	}
	close( fds[1] );
	const bool bRead = read( fds[0], &out, sizeof( out ) ) == (ssize_t) sizeof( out );
	close( fds[0] );
	int iStatus = 0;
	waitpid( pid, &iStatus, 0 );
	return bRead && WIFEXITED( iStatus ) && WEXITSTATUS( iStatus ) == 0;
}

#endif
