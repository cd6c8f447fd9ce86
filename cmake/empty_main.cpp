// The entry point of a program that only carries precompiled headers for others.
int main()
{
    return 0;
}
